// The kit itself under Wine: the screen is read and input given only by a test that owns its
// screen, and then truly; a hung test, or one killed from outside, takes the programs it
// started with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tools/testkit/Input.h"
#include "tools/testkit/OwnedScreen.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/ScratchFolder.h"
#include "tools/testkit/ScreenCapture.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace {

// An environment variable changed for the length of a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    char old[512] = {};
    had_ = GetEnvironmentVariableA(name, old, sizeof old) > 0;
    old_ = old;
    SetEnvironmentVariableA(name, value);
  }
  ~ScopedVariable() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

TEST(TestKit, WithoutTheOwnersMarkTheScreenIsNeitherReadNorGivenInput) {
  ScopedVariable unmarked("TESTKIT_SCREEN_OWNER", nullptr);
  EXPECT_THROW(ScreenShot(RECT{0, 0, 10, 10}), ScreenNotOwned);
  EXPECT_THROW(SaveScreenshot(RECT{0, 0, 10, 10}, "never"), ScreenNotOwned);
  EXPECT_THROW(MouseMoveTo(POINT{5, 5}), ScreenNotOwned);
  EXPECT_THROW(KeyPress(VK_SHIFT), ScreenNotOwned);
  EXPECT_THROW(TypeText("x"), ScreenNotOwned);
}

constexpr COLORREF kGround = RGB(10, 200, 30);
constexpr int kEditId = 101, kButtonId = 102;

// A window of the test's own, in a colour nothing else shows, with an edit box and a button.
class OwnWindow {
 public:
  OwnWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = CreateSolidBrush(kGround);
    wc.lpszClassName = "TestKitOwnWindow";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "kit", WS_POPUP | WS_VISIBLE, 100,
                              100, 300, 120, nullptr, nullptr, wc.hInstance, this);
    edit_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24,
                            window_, reinterpret_cast<HMENU>(kEditId), wc.hInstance, nullptr);
    button_ = CreateWindowExA(0, "BUTTON", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 60,
                              100, 30, window_, reinterpret_cast<HMENU>(kButtonId), wc.hInstance,
                              nullptr);
  }
  ~OwnWindow() { DestroyWindow(window_); }
  HWND Window() const { return window_; }
  HWND Edit() const { return edit_; }
  HWND Button() const { return button_; }
  int Presses() const { return presses_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(
                                                   reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<OwnWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == WM_COMMAND && LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
      ++self->presses_;
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  HWND window_ = nullptr, edit_ = nullptr, button_ = nullptr;
  int presses_ = 0;
};

TEST(TestKit, ReadsWhatItsOwnWindowShowsAndTypesAndClicksIntoIt) {
  OwnWindow own;
  ASSERT_NE(own.Edit(), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return ScreenShot(own.Window()).At(150, 110) == kGround; }))
      << Hex(ScreenShot(own.Window()).At(150, 110));
  const ScreenShot shot(own.Window());
  EXPECT_EQ(shot.Width(), 300);
  EXPECT_EQ(shot.Height(), 120);
  EXPECT_TRUE(shot.Shows(kGround));
  EXPECT_GE(shot.LongestRun(kGround), 300 - 210);  // right of the edit box
  EXPECT_TRUE(SaveScreenshot(WindowRect(own.Window()), "testkit-own-window"));

  MouseClick(Centre(WindowRect(own.Edit())));
  ASSERT_TRUE(WaitUntil([&] { return GetFocus() == own.Edit(); }));
  TypeText("kit 42");
  EXPECT_TRUE(WaitUntil([&] { return WindowText(own.Edit()) == "kit 42"; })) << WindowText(own.Edit());
  KeyPress(VK_BACK);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(own.Edit()) == "kit 4"; })) << WindowText(own.Edit());

  MouseClick(Centre(WindowRect(own.Button())));
  EXPECT_TRUE(WaitUntil([&] { return own.Presses() == 1; })) << own.Presses();
}

// The hung probe started with a short limit, as a GoogleTest program or as a plain program
// that watches its run; its program's process, once it is known.
constexpr const char* kHangingCase = "--gtest_filter=HangProbe.*";
constexpr const char* kHangingRun = "run";

struct HungProbe {
  explicit HungProbe(const char* mode = kHangingCase)
      : probe(Quote(WindowsPath(HANG_PROBE_EXE)) + " " + mode) {
    // The note is named only once written, yet under Wine a read just after the renaming can
    // find it still held by the mover and read nothing: wait for the whole line.
    std::string text;
    WaitUntil([&] {
      text = folder.FileText("sleeper");
      return !text.empty() && text.back() == '\n';
    });
    const DWORD id = std::stoul("0" + text);
    sleeper = OpenProcess(SYNCHRONIZE, FALSE, id);
  }
  ~HungProbe() {
    if (sleeper) CloseHandle(sleeper);
  }

  ScratchFolder folder{"testkit-hang"};
  // Long enough for the probe to start its program under the emulator on a busy machine.
  ScopedVariable limit{"TESTKIT_HANG_SECONDS", "15"};
  ScopedVariable file{"TESTKIT_PROBE_FILE", folder.PathOf("sleeper").c_str()};
  ProgramProcess probe;
  HANDLE sleeper = nullptr;

  bool SleeperEnded() const { return WaitForSingleObject(sleeper, 20000) == WAIT_OBJECT_0; }
};

class HungProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(HungProgram, IsEndedWithExitCodeThreeAndTheProgramsItStarted) {
  HungProbe hung(GetParam());
  ASSERT_TRUE(hung.probe.Started());
  ASSERT_NE(hung.sleeper, nullptr) << "the probe's program was not seen running";
  ASSERT_TRUE(hung.probe.WaitForExit(kPatienceMs));
  DWORD code = 0;
  ASSERT_TRUE(hung.probe.ExitCode(code));
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(hung.SleeperEnded());
}

INSTANTIATE_TEST_SUITE_P(TestKit, HungProgram, ::testing::Values(kHangingCase, kHangingRun),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param == kHangingRun ? "PlainRun"
                                                                        : "GoogleTestCase");
                         });

TEST(TestKit, ATestKilledFromOutsideTakesTheProgramsItStarted) {
  HungProbe hung;
  ASSERT_TRUE(hung.probe.Started());
  ASSERT_NE(hung.sleeper, nullptr) << "the probe's program was not seen running";
  hung.probe.Kill();  // as the runner ends a test that ran out of time
  EXPECT_TRUE(hung.SleeperEnded());
}

}  // namespace
