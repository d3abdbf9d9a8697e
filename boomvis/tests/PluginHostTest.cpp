// vis_boomvis.dll loaded into this process as a player would load it: the header, the four
// records, the resources, and an initialize that fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "host/PluginRecords.h"
#include "boomvis/tests/BoomvisTestSupport.h"

using namespace boomvis_test;

namespace {

// The library loaded from a folder of its own, unloaded with the object.
class Library {
 public:
  explicit Library(const PluginsFolder& folder)
      : module_(LoadLibraryA(folder.PluginPath().c_str())) {}
  ~Library() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE Module() const { return module_; }
  host::VisHeader* Header() const {
    auto get = reinterpret_cast<host::GetVisHeaderFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, host::kVisExport)));
    return get ? get() : nullptr;
  }

 private:
  HMODULE module_;
};

const char* const kNames[] = {"Digital", "Analog", "Woofer and Tweeter", "Glow"};

TEST(BoomvisPlugin, HeaderListsFourCompleteRecords) {
  PluginsFolder folder;
  Library library(folder);
  host::VisHeader* header = library.Header();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->headerVersion, 0x101);
  EXPECT_STREQ(header->descriptionText, "Vantu Speakers v1.01");
  for (uint32_t i = 0; i < 4; ++i) {
    host::VisModule* m = header->getModule(i);
    ASSERT_NE(m, nullptr) << i;
    EXPECT_STREQ(m->descriptionText, kNames[i]);
    EXPECT_EQ(m->hostWindow, nullptr);
    EXPECT_EQ(m->moduleHandle, nullptr);
    EXPECT_EQ(m->latencyMillis, 15);
    EXPECT_EQ(m->delayMillis, 15);
    EXPECT_EQ(m->spectrumRows, 2);
    EXPECT_EQ(m->waveformRows, 0);
    EXPECT_NE(m->configure, nullptr);
    EXPECT_NE(m->initialize, nullptr);
    EXPECT_NE(m->render, nullptr);
    EXPECT_NE(m->shutdown, nullptr);
    EXPECT_EQ(m->moduleData, 0u);
    EXPECT_EQ(header->getModule(i), m);
  }
  for (uint32_t i : {4u, 5u, 1000u, 0xFFFFFFFFu}) EXPECT_EQ(header->getModule(i), nullptr) << i;
}

TEST(BoomvisPlugin, PlayerFindsNoFifthModule) {
  PluginsFolder folder;
  StandInProcess player({"--plugins", folder.Path(), "--vis-module", "4", "--no-vis"});
  ASSERT_TRUE(player.Ready());
  EXPECT_TRUE(player.WaitForLog("vis no-module vis_boomvis.dll 4"));
}

TEST(BoomvisPlugin, MenuOffersExitAboutAndProperties) {
  PluginsFolder folder;
  Library library(folder);
  HMENU menu = LoadMenuA(library.Module(), MAKEINTRESOURCEA(124));
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(GetMenuItemCount(popup), 3);
  const struct {
    UINT id;
    const char* text;
  } items[] = {{40002, "Exit Plugin"}, {40004, "About"}, {40003, "Properties"}};
  for (int i = 0; i < 3; ++i) {
    char text[64] = {};
    GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(GetMenuItemID(popup, i), items[i].id);
    EXPECT_STREQ(text, items[i].text);
  }
  DestroyMenu(menu);
}

// A stand-in for the player's window, in this process.
class HostWindow {
 public:
  HostWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BoomvisTestHost";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "BoomvisTestHost", "host", WS_POPUP | WS_VISIBLE, 300, 300, 275,
                              116, nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~HostWindow() { DestroyWindow(window_); }
  HWND Get() const { return window_; }

 private:
  HWND window_;
};

// initialize, and shutdown after a start, on a thread of its own, as the player runs a
// visualization; the module's windows and boxes talk to the host window on this thread, which
// keeps answering meanwhile.
int StartAndStop(host::VisModule* module) {
  std::atomic<int> result{-1};
  std::thread thread([&] {
    const int started = module->initialize(module);
    if (started == 0) module->shutdown(module);
    result = started;
  });
  WaitUntil([&] { return result != -1; }, 60000);
  thread.join();
  return result;
}

TEST(BoomvisPlugin, InitializeThatCannotMakeItsWindowsShowsItsBoxAndCanStartAgain) {
  const struct {
    int module;
    const char* caption;
    const char* text;
  } cases[] = {
      {0, "Vantu Speakers v1.0", "Error creating windows"},
      {1, "Vantu Speakers v1.01",
       "An error was encounted creating the windows for this plugin.\n\nThe plugin will shutdown."},
      {2, "Vantu Speakers v1.01",
       "An error was encounted creating the windows for this plugin.\n\nThe plugin will shutdown."},
      {3, "Vantu Speakers v1.01",
       "An error was encounted creating the windows for this plugin.\n\nThe plugin will shutdown."},
  };
  PluginsFolder folder;
  Library library(folder);
  HostWindow host;
  for (const auto& c : cases) {
    host::VisModule* module = library.Header()->getModule(c.module);
    module->hostWindow = host.Get();
    module->moduleHandle = library.Module();
    module->channelCount = 2;
    // The module's window class taken already: registering it fails.
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = library.Module();
    taken.lpszClassName = kNames[c.module];
    ASSERT_TRUE(RegisterClassA(&taken));

    std::atomic<int> result{-1};
    std::atomic<bool> quitLeft{true};
    std::thread thread([&] {
      const int started = module->initialize(module);
      MSG msg;
      quitLeft = PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
      result = started;
    });
    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      return (box = FindProcessWindow(GetCurrentProcessId(), "#32770")) != nullptr;
    }, 20000)) << c.module;
    if (box) {
      EXPECT_EQ(GetWindow(box, GW_OWNER), host.Get());
      EXPECT_EQ(WindowText(box), c.caption);
      EXPECT_EQ(MessageBoxText(box), c.text);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    WaitUntil([&] { return result != -1; }, 20000);
    thread.join();
    EXPECT_EQ(result, 1) << c.module;
    EXPECT_FALSE(quitLeft) << c.module;

    // Nothing of the failed start is left behind: with the class free it starts and stops.
    ASSERT_TRUE(UnregisterClassA(kNames[c.module], library.Module()));
    EXPECT_EQ(StartAndStop(module), 0) << c.module;
  }
  EXPECT_NE(folder.ReadIni().find("[Glow]"), std::string::npos);
}

// Without a player window there is no player's thread to hook, and a hook for thread 0 would
// be one for every program of the desktop: the start fails as a hook that cannot be set.
TEST(BoomvisPlugin, InitializeWithoutAPlayerWindowFailsAsAHookThatCannotBeSet) {
  const char* const kHookFailure =
      "An error was encountered trying to set a hook to capture Winamps Messages.\n\n"
      "The plugin will shutdown.";
  const struct {
    int module;
    const char* caption;
    const char* text;
  } cases[] = {{0, "Vantu Speakers v1.0", "Unable to set hook"},
               {1, "Vantu Speakers v1.01", kHookFailure},
               {2, "Vantu Speakers v1.01", kHookFailure},
               {3, "Vantu Speakers v1.01", kHookFailure}};
  PluginsFolder folder;
  Library library(folder);
  HostWindow host;
  for (const auto& c : cases) {
    host::VisModule* module = library.Header()->getModule(c.module);
    module->hostWindow = nullptr;
    module->moduleHandle = library.Module();
    module->channelCount = 2;
    std::atomic<int> result{-1};
    std::thread thread([&] {
      const int started = module->initialize(module);
      if (started == 0) module->shutdown(module);
      result = started;
    });
    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      return (box = FindProcessWindow(GetCurrentProcessId(), "#32770")) != nullptr;
    }, 20000)) << c.module;
    if (box) {
      EXPECT_EQ(WindowText(box), c.caption);
      EXPECT_EQ(MessageBoxText(box), c.text);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    WaitUntil([&] { return result != -1; }, 20000);
    thread.join();
    EXPECT_EQ(result, 1) << c.module;
    // Nothing of the failed start is left: with a player window it starts and stops.
    module->hostWindow = host.Get();
    EXPECT_EQ(StartAndStop(module), 0) << c.module;
  }
}

}  // namespace
