// The one exception policy: no exception leaves a window, dialog or hook procedure, the object
// is told, the message gets its default answer and a throwing creation fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/win32/BaseWindow.h"
#include "common/win32/Boundary.h"
#include "common/win32/Dialog.h"

namespace {

// The class name Create registers; every window test shares it, so after the first test
// RegisterClassA fails, its result is ignored, and the first registration stays in use.
constexpr char kClass[] = "BoundaryTestWindow";
// Private messages above WM_APP: one whose handler throws a standard exception, one whose handler
// throws an int, so both branches of the caught text are covered.
constexpr UINT kThrowStandard = WM_APP + 1;
constexpr UINT kThrowOther = WM_APP + 2;
// The dialog template's resource id, loaded from the running module by ThrowingDialog.
constexpr int kDialog = 100;

// A window whose handlers throw on demand and which logs what the boundary reports, so a test can
// check both the message's answer and what OnException heard.
class ThrowingWindow : public win32::BaseWindow {
 public:
  bool throwOnCreate = false;
  bool throwOnGetTextLength = false;
  std::vector<std::string> told;  // "message text" for each exception reported
  // Counts PaintContent calls, whether they come from WM_PAINT or WM_PRINTCLIENT.
  int painted = 0;

  // Without WS_VISIBLE the window stays hidden; this object travels as the creation data that
  // Procedure picks up at WM_NCCREATE.
  HWND Create() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
    return CreateObjectWindow(0, kClass, "title", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                              GetModuleHandleA(nullptr));
  }
  using BaseWindow::Destroy;

 protected:
  // The handler's 99 differs from DefWindowProc's 5 for "title", so a test can tell which one
  // answered.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        if (throwOnCreate) throw std::runtime_error("no controls");
        return 0;
      case WM_GETTEXTLENGTH:
        if (throwOnGetTextLength) throw std::runtime_error("no length");
        return 99;
      case kThrowStandard:
        throw std::length_error("too long");
      case kThrowOther:
        // A thrown int is no std::exception, so OnException gets "" and the log entry ends in a
        // bare space.
        throw 42;
      default:
        return BaseWindow::OnMessage(message, wParam, lParam);
    }
  }
  void PaintContent(HDC, const RECT&) override { ++painted; }
  // Logs "<message number> <text>", e.g. "14 no length" for WM_GETTEXTLENGTH.
  void OnException(UINT message, const char* text) override {
    told.push_back(std::to_string(message) + " " + text);
  }
};

TEST(WindowBoundary, AThrowingHandlerIsToldAndTheMessageGetsTheDefaultAnswer) {
  ThrowingWindow window;
  const HWND handle = window.Create();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(window.Handle(), handle);
  EXPECT_EQ(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0), 99);
  window.throwOnGetTextLength = true;
  // DefWindowProc's own answer: the length of "title".
  EXPECT_EQ(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0), 5);
  // DefWindowProc answers 0 for a private message, so each throwing handler's message answers 0.
  EXPECT_EQ(SendMessageA(handle, kThrowStandard, 0, 0), 0);
  EXPECT_EQ(SendMessageA(handle, kThrowOther, 0, 0), 0);
  // One entry per throw, in the order thrown; the window survives all three.
  EXPECT_EQ(window.told, (std::vector<std::string>{std::to_string(WM_GETTEXTLENGTH) + " no length",
                                                   std::to_string(kThrowStandard) + " too long",
                                                   std::to_string(kThrowOther) + " "}));
  EXPECT_TRUE(IsWindow(handle));
  // Destroy runs through WM_NCDESTROY, whose Detach leaves Handle at nullptr.
  window.Destroy();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(window.Handle(), nullptr);
}

// WM_CREATE throwing makes the procedure answer -1, so CreateWindowExA returns nullptr and the
// window it had made is destroyed again, leaving Handle at nullptr.
TEST(WindowBoundary, AThrowingCreationFailsTheCreation) {
  ThrowingWindow window;
  window.throwOnCreate = true;
  EXPECT_EQ(window.Create(), nullptr);
  EXPECT_EQ(window.Handle(), nullptr);
  // Only the WM_CREATE throw is reported.
  ASSERT_EQ(window.told.size(), 1u);
  EXPECT_EQ(window.told[0], std::to_string(WM_CREATE) + " no controls");
}

TEST(WindowBoundary, PaintingGoesThroughPaintContent) {
  ThrowingWindow window;
  const HWND handle = window.Create();
  ASSERT_NE(handle, nullptr);
  const HDC screen = GetDC(nullptr);
  // WM_PRINTCLIENT hands its DC in wParam; BaseWindow paints the whole client rectangle on it
  // without BeginPaint.
  SendMessageA(handle, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(screen), PRF_CLIENT);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(window.painted, 1);
  // The window stays hidden (it covers no other test's pixels): its paint message is sent.
  SendMessageA(handle, WM_PAINT, 0, 0);
  EXPECT_EQ(window.painted, 2);
}

// Leaving the scope runs the destructor, which detaches and destroys the window.
TEST(WindowBoundary, ADestroyedObjectIsCutOffFromItsWindow) {
  HWND handle = nullptr;
  {
    ThrowingWindow window;
    handle = window.Create();
    ASSERT_NE(handle, nullptr);
  }
  EXPECT_FALSE(IsWindow(handle));
}

// OnInit posts the throwing message, so the throw happens inside the running modal loop rather
// than during the opening.
class ThrowingDialog : public win32::Dialog {
 public:
  ThrowingDialog() : Dialog(GetModuleHandleA(nullptr), kDialog) {}
  bool throwOnInit = false;
  std::vector<std::string> told;

 protected:
  bool OnInit() override {
    if (throwOnInit) throw std::runtime_error("no init");
    // Posted rather than sent, so it arrives after WM_INITDIALOG has returned.
    PostMessageA(Handle(), kThrowStandard, 0, 0);
    return true;
  }
  // Only kThrowStandard is claimed; the posted IDOK goes unhandled here and so reaches the default
  // OnCommand, OnOK and End(IDOK).
  bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT&) override {
    if (message == kThrowStandard) {
      // Told after the throw, then the dialog goes on and can still be closed.
      PostMessageA(Handle(), WM_COMMAND, IDOK, 0);
      throw std::length_error("too long");
    }
    return false;
  }
  void OnException(UINT message, const char* text) override {
    told.push_back(std::to_string(message) + " " + text);
  }
};

// IDOK comes from the command posted just before the throw, with exactly one report.
TEST(DialogBoundary, AThrowingHandlerLeavesTheDialogRunning) {
  ThrowingDialog dialog;
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_EQ(dialog.told, std::vector<std::string>{std::to_string(kThrowStandard) + " too long"});
}

// OnInit throws before it can post anything, so Route's EndDialog with -1 ends the dialog and
// there is one report.
TEST(DialogBoundary, AThrowingOpeningEndsAModalDialogWithMinusOne) {
  ThrowingDialog dialog;
  dialog.throwOnInit = true;
  EXPECT_EQ(dialog.DoModal(nullptr), -1);
  EXPECT_EQ(dialog.told, std::vector<std::string>{std::to_string(WM_INITDIALOG) + " no init"});
}

// Counts body calls across the whole test; the hook may see several messages.
int hookCalls = 0;

// The body always throws, so HookBoundary swallows it and passes the message on with
// CallNextHookEx.
LRESULT CALLBACK ThrowingHook(int code, WPARAM wParam, LPARAM lParam) {
  return win32::HookBoundary(code, wParam, lParam, [&]() -> LRESULT {
    ++hookCalls;
    throw std::runtime_error("hook");
  });
}

// With a throwing WH_CALLWNDPROC hook on this thread, a sent message still reaches the window and
// its 99.
TEST(HookBoundary, AThrowingHookPassesTheMessageOn) {
  ThrowingWindow window;
  const HWND handle = window.Create();
  ASSERT_NE(handle, nullptr);
  const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, ThrowingHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0), 99);
  // Unhooked before the count is checked, so no later test runs with the hook.
  UnhookWindowsHookEx(hook);
  EXPECT_GE(hookCalls, 1);
}

}  // namespace
