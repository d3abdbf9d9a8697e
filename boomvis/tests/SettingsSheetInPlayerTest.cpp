// The settings sheets inside the stand-in player, driven from this process as an automation
// tool would: one modeless sheet while the module runs, keys through the player's own message
// loop, changes that act from the next frame, a modal sheet that saves when the module is
// stopped, and the colour dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "tools/standin/StandInCommands.h"
#include "boomvis/tests/BoomvisTestSupport.h"

using namespace boomvis_test;

namespace {

constexpr int kDigital = 0;
constexpr int kAnalog = 1;
constexpr int kWooferTweeter = 2;
constexpr int kGlow = 3;

// Control ids of the General VU Meter page.
constexpr int kFallOff = 1014;
constexpr int kAmplitude = 1001;
constexpr int kLinear = 1024;
constexpr int kLogarithmic = 1025;

// The visible property sheets of a process.
std::vector<HWND> SheetsOf(DWORD processId) {
  return ProcessWindows(processId, [](HWND window) {
    return IsWindowVisible(window) && ClassName(window) == "#32770" &&
           FindWindowExA(window, nullptr, "SysTabControl32", nullptr) != nullptr;
  });
}

HWND WaitForSheet(DWORD processId) {
  std::vector<HWND> sheets;
  WaitUntil([&] { return !(sheets = SheetsOf(processId)).empty(); }, 20000);
  return sheets.empty() ? nullptr : sheets.front();
}

// The player's own "Configure visualization" command, as its menu sends it.
void Configure(StandInProcess& player) {
  PostMessageA(player.Window(), WM_COMMAND, kStandInConfigureVis, 0);
}

HWND Page(HWND sheet, int index) {
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_INDEXTOHWND, index, 0));
}

int PageCount(HWND sheet) {
  return static_cast<int>(SendMessageA(FindWindowExA(sheet, nullptr, "SysTabControl32", nullptr),
                                       TCM_GETITEMCOUNT, 0, 0));
}

int Position(HWND slider) { return static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0)); }

// A key pressed and let go over a window, posted as the input system does.
void PressKey(HWND window, UINT key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
}

DWORD ThreadOf(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

// How many of Digital's seven lamps are lit, by the ground colour of each lamp.
int LitLamps(HWND window) {
  const ScreenShot shot(window);
  int lit = 0;
  for (int k = 1; k <= 7; ++k) {
    const COLORREF ground = shot.At(10, 110 - 14 * k);
    if (GetRValue(ground) >= 100 || GetGValue(ground) >= 100) lit = k;
  }
  return lit;
}

// Moves a window of the player's away from the speaker windows, whose pixels the test reads.
void MoveAside(HWND window) {
  SetWindowPos(window, nullptr, 20, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string LogText(const StandInProcess& player) {
  std::string text;
  for (const auto& line : player.LogLines()) text += line + "\n";
  return text;
}

// A window of the player and all it holds painted, then kept as a screenshot.
void SaveSheetScreenshot(HWND window, const std::string& name) {
  PaintNow(window);
  SaveScreenshot(WindowRect(window), name);
}

void Click(HWND control) { PostMessageA(control, BM_CLICK, 0, 0); }

void ShowPage(HWND sheet, int index) {
  PostMessageA(sheet, PSM_SETCURSEL, index, 0);
  WaitUntil([&] { return Page(sheet, index) && IsWindowVisible(Page(sheet, index)); });
}

// The running module's sheet opened from the player's menu and moved off the speaker windows,
// with its pages checked: the module's own first, then the General VU Meter page.
HWND OpenSheet(StandInProcess& player, int ownPage, const std::string& title) {
  Configure(player);
  const HWND sheet = WaitForSheet(player.ProcessId());
  if (!sheet) return nullptr;
  MoveAside(sheet);
  EXPECT_NE(WindowText(sheet).find("Vantu Speakers v1.01"), std::string::npos);
  EXPECT_EQ(PageCount(sheet), 2);
  EXPECT_EQ(SendMessageA(sheet, PSM_INDEXTOID, 0, 0), ownPage);
  EXPECT_EQ(SendMessageA(sheet, PSM_INDEXTOID, 1, 0), 130);
  EXPECT_EQ(WindowText(Page(sheet, 0)), title);
  return sheet;
}

// OK or Cancel pressed; true once the sheet is gone.
bool CloseSheet(HWND sheet, int button) {
  PostMessageA(GetDlgItem(sheet, button), BM_CLICK, 0, 0);
  return WaitUntil([&] { return !IsWindow(sheet); });
}

// The colour dialog: a dialog of the process that is no property sheet and has the red edit.
constexpr int kRedEdit = 706;

HWND WaitForColorDialog(DWORD processId) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
          DWORD pid = 0;
          GetWindowThreadProcessId(window, &pid);
          if (pid == processId && IsWindowVisible(window) && ClassName(window) == "#32770" &&
              GetDlgItem(window, kRedEdit)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      20000);
  return found;
}

// Types a colour into the dialog's red, green and blue fields, as a user would.
void TypeColor(HWND dialog, int red, int green, int blue) {
  const int values[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    const HWND edit = GetDlgItem(dialog, kRedEdit + i);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_string(values[i]).c_str()));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kRedEdit + i, EN_UPDATE),
                 reinterpret_cast<LPARAM>(edit));
  }
}

void CloseColorDialog(HWND dialog, int button) {
  PostMessageA(dialog, WM_COMMAND, button, 0);
  WaitUntil([&] { return !IsWindow(dialog); });
}

// A pixel of a control's client area, on screen.
COLORREF ClientPixel(HWND control, int x, int y) {
  POINT at = {x, y};
  ClientToScreen(control, &at);
  const ScreenShot shot(RECT{at.x, at.y, at.x + 1, at.y + 1});
  return shot.At(0, 0);
}

// The pixel once it shows the colour wanted, or what it shows when the wait ends: a page just
// opened may not have painted its pictures yet.
COLORREF PaintedPixel(HWND control, int x, int y, COLORREF want) {
  WaitUntil([&] { return ClientPixel(control, x, y) == want; });
  return ClientPixel(control, x, y);
}

// Waits until the process has been started this many times.
bool WaitForStarts(StandInProcess& player, int starts) {
  return WaitUntil(
      [&] {
        int seen = 0;
        for (const auto& line : player.LogLines()) seen += line.rfind("vis initialize 0", 0) == 0;
        return seen == starts;
      },
      60000);
}

void StopVis(StandInProcess& player) {
  PostMessageA(player.Window(), WM_COMMAND, kStandInStopVis, 0);
  player.WaitForLog("vis shutdown-done");
}

TEST(BoomvisSheets, WhileTheModuleRunsOneModelessSheetOpensOnItsThread) {
  PluginsFolder folder;
  Player player(folder, kDigital);
  ASSERT_TRUE(player.Ready());
  const DWORD pid = player.Process().ProcessId();

  // "Properties" in a speaker window's menu, then the player's configure entry twice.
  PostMessageA(player.Left(), WM_COMMAND, 40003, 0);
  const HWND sheet = WaitForSheet(pid);
  ASSERT_NE(sheet, nullptr);
  Configure(player.Process());
  Configure(player.Process());
  ASSERT_TRUE(player.Process().WaitForLog("vis configure"));
  ASSERT_TRUE(player.WaitFrames(5));
  EXPECT_EQ(SheetsOf(pid), std::vector<HWND>{sheet});
  EXPECT_EQ(GetForegroundWindow(), sheet);

  // Modeless: the player stays usable; owned by it; on the thread that draws.
  EXPECT_TRUE(IsWindowEnabled(player.Window()));
  EXPECT_EQ(GetWindow(sheet, GW_OWNER), player.Window());
  EXPECT_EQ(ThreadOf(sheet), ThreadOf(player.Left()));
  EXPECT_NE(ThreadOf(sheet), ThreadOf(player.Window()));

  EXPECT_NE(WindowText(sheet).find("Vantu Speakers v1.0"), std::string::npos) << WindowText(sheet);
  ASSERT_EQ(PageCount(sheet), 1);
  EXPECT_EQ(SendMessageA(sheet, PSM_INDEXTOID, 0, 0), 130);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, 0x3021)));  // no Apply button
  const HWND page = Page(sheet, 0);
  EXPECT_EQ(WindowText(page), "General VU Meter");

  const HWND fallOff = ChildById(page, kFallOff);
  const HWND amplitude = ChildById(page, kAmplitude);
  EXPECT_EQ(SendMessageA(fallOff, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageA(fallOff, TBM_GETRANGEMAX, 0, 0), 25);
  EXPECT_EQ(Position(fallOff), 9);
  EXPECT_EQ(SendMessageA(amplitude, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageA(amplitude, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageA(amplitude, TBM_GETNUMTICS, 0, 0), 26);  // 0, 4, ..., 100
  EXPECT_EQ(Position(amplitude), 50);
  EXPECT_EQ(SendMessageA(ChildById(page, kLinear), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(ChildById(page, kLogarithmic), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(WindowText(ChildById(page, kLinear)), "Linear\n(Achieves higher amplitude more often)");
  SaveSheetScreenshot(sheet, "sheet-digital");

  // The keys reach the sheet although the loop that takes them is the player's: Tab moves the
  // focus, an arrow moves a slider, Escape closes the sheet.
  const HWND before = FocusOf(sheet);
  ASSERT_NE(before, nullptr);
  PressKey(before, VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(sheet) != before; }));
  PressKey(amplitude, VK_RIGHT);
  ASSERT_TRUE(WaitUntil([&] { return Position(amplitude) == 51; }));
  PressKey(amplitude, VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet); }));
  EXPECT_TRUE(SheetsOf(pid).empty());

  // The change stays, and reaches the file when the module stops.
  EXPECT_EQ(player.Process().Close(), 0);
  EXPECT_EQ(folder.ReadIni(), "[Digital]\r\nFallOff=9\r\nAmplitude=51\r\nLog=1\r\n");
}

TEST(BoomvisSheets, TheFalloffSliderActsFromTheNextFrameAndCancelKeepsIt) {
  PluginsFolder folder;
  folder.WriteIni("[Digital]\r\nFallOff=1\r\n");  // the slowest fall the file accepts
  Player player(folder, kDigital);
  ASSERT_TRUE(player.Ready());
  Configure(player.Process());
  const HWND sheet = WaitForSheet(player.Process().ProcessId());
  ASSERT_NE(sheet, nullptr);
  MoveAside(sheet);
  const HWND fallOff = ChildById(Page(sheet, 0), kFallOff);
  EXPECT_EQ(Position(fallOff), 1);

  player.SetBins(255);
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_EQ(LitLamps(player.Left()), 7);
  player.SetBins(0);
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_GE(LitLamps(player.Left()), 6);  // a hundredth of full scale per frame

  PressKey(fallOff, VK_END);
  ASSERT_TRUE(WaitUntil([&] { return Position(fallOff) == 25; }));
  ASSERT_TRUE(player.WaitFrames(6));  // a quarter per frame
  EXPECT_EQ(LitLamps(player.Left()), 0);
  EXPECT_EQ(LitLamps(player.Right()), 0);

  ASSERT_TRUE(CloseSheet(sheet, IDCANCEL));
  player.SetBins(255);
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_EQ(LitLamps(player.Right()), 7);
  player.SetBins(0);
  ASSERT_TRUE(player.WaitFrames(6));
  EXPECT_EQ(LitLamps(player.Right()), 0);

  // 25 lies outside what the file accepts: saved all the same, the default at the next load.
  StopVis(player.Process());
  EXPECT_EQ(folder.ReadIni(), "[Digital]\r\nFallOff=25\r\nAmplitude=50\r\nLog=1\r\n");
  Configure(player.Process());
  const HWND modal = WaitForSheet(player.Process().ProcessId());
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(Position(ChildById(Page(modal, 0), kFallOff)), 9);
  ASSERT_TRUE(CloseSheet(modal, IDCANCEL));
}

// The open question of a sheet left open when its module stops: the module closes it first,
// while it still runs, so its changes are saved with the module's and nothing of the plug-in
// stays on screen once the player may unload it.
TEST(BoomvisSheets, StoppingTheModuleClosesItsSheetAndSavesWhatItChanged) {
  PluginsFolder folder;
  Player player(folder, kDigital);
  ASSERT_TRUE(player.Ready());
  Configure(player.Process());
  const HWND sheet = WaitForSheet(player.Process().ProcessId());
  ASSERT_NE(sheet, nullptr);
  const HWND page = Page(sheet, 0);
  PressKey(ChildById(page, kAmplitude), VK_HOME);
  PostMessageA(ChildById(page, kLinear), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil(
      [&] { return SendMessageA(ChildById(page, kLinear), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  StopVis(player.Process());
  EXPECT_FALSE(IsWindow(sheet));
  EXPECT_EQ(folder.ReadIni(), "[Digital]\r\nFallOff=9\r\nAmplitude=0\r\nLog=0\r\n");

  // Started again, the module runs with what the file holds, and its sheet opens anew.
  PostMessageA(player.Window(), WM_COMMAND, kStandInStartVis, 0);
  ASSERT_TRUE(WaitForStarts(player.Process(), 2)) << LogText(player.Process());
  Configure(player.Process());
  const HWND again = WaitForSheet(player.Process().ProcessId());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Position(ChildById(Page(again, 0), kAmplitude)), 50);
  EXPECT_EQ(SendMessageA(ChildById(Page(again, 0), kLinear), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(player.Process().Close(), 0);
}

TEST(BoomvisSheets, AStoppedModulesSheetIsModalAndWritesItsKeysEvenOnCancel) {
  PluginsFolder folder;
  StandInProcess player({"--plugins", folder.Path(), "--vis-module", "0", "--no-vis"});
  ASSERT_TRUE(player.Ready());
  Configure(player);
  const HWND sheet = WaitForSheet(player.ProcessId());
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(IsWindowEnabled(player.Window()));
  EXPECT_EQ(GetWindow(sheet, GW_OWNER), player.Window());
  EXPECT_EQ(ThreadOf(sheet), ThreadOf(player.Window()));
  // A second request while it is open raises it. Once the player answers a message after
  // logging the request, the request is over.
  Configure(player);
  ASSERT_TRUE(WaitUntil([&] {
    int requests = 0;
    for (const auto& line : player.LogLines()) requests += line == "vis configure";
    return requests == 2;
  }));
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutA(player.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer));
  EXPECT_EQ(SheetsOf(player.ProcessId()), std::vector<HWND>{sheet});
  EXPECT_FALSE(folder.IniExists());

  ASSERT_TRUE(CloseSheet(sheet, IDCANCEL));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(player.Window()) != FALSE; }));
  EXPECT_EQ(folder.ReadIni(), "[Digital]\r\nFallOff=9\r\nAmplitude=50\r\nLog=1\r\n");
}

TEST(BoomvisSheets, AnalogFadesSwitchBothBarsAtOnceAndTheirColoursAreChosen) {
  PluginsFolder folder;
  Player player(folder, kAnalog);
  ASSERT_TRUE(player.Ready());
  const DWORD pid = player.Process().ProcessId();
  player.SetBins(255);
  ASSERT_TRUE(player.WaitFrames(3));
  // The top band of a full bar is the fade's finish colour.
  for (HWND window : {player.Left(), player.Right()}) {
    EXPECT_EQ(Hex(ScreenShot(window).At(20, 12)), Hex(RGB(255, 0, 0)));
  }

  const HWND sheet = OpenSheet(player.Process(), 122, "Analog");
  ASSERT_NE(sheet, nullptr);
  const HWND page = Page(sheet, 0);
  const int fades[4] = {1013, 1014, 1015, 1016};
  EXPECT_EQ(SendMessageA(ChildById(page, fades[0]), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The previews: 35 by 95 pictures of the fades, finish colour at the top, start colour at
  // the bottom, inside a sunken edge.
  const int previews[4] = {1002, 1010, 1011, 1012};
  const COLORREF tops[4] = {RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 0, 255), RGB(0, 255, 0)};
  for (int fade = 0; fade < 4; ++fade) {
    const HWND preview = ChildById(page, previews[fade]);
    const RECT outer = WindowRect(preview);
    EXPECT_EQ(outer.right - outer.left, 35);
    EXPECT_EQ(outer.bottom - outer.top, 95);
    EXPECT_EQ(Hex(PaintedPixel(preview, 5, 2, tops[fade])), Hex(tops[fade])) << "fade " << fade;
  }
  SaveSheetScreenshot(sheet, "sheet-analog");
  ShowPage(sheet, 1);
  SaveSheetScreenshot(sheet, "sheet-analog-general");
  ShowPage(sheet, 0);

  // "Fade 3": both bars are drawn anew with fade 2's colours.
  Click(ChildById(page, fades[2]));
  ASSERT_TRUE(player.WaitFrames(4));
  for (HWND window : {player.Left(), player.Right()}) {
    EXPECT_EQ(Hex(ScreenShot(window).At(20, 12)), Hex(RGB(0, 0, 255)));
  }

  // "To" of fade 3 with the colour dialog cancelled: the three finish keys written as they are.
  EXPECT_EQ(folder.ReadIni().find("Analog Color 2"), std::string::npos);
  Click(ChildById(page, 1007));
  HWND dialog = WaitForColorDialog(pid);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kRedEdit + 2)), "255");  // the current finish colour
  SaveSheetScreenshot(dialog, "sheet-analog-colour");
  CloseColorDialog(dialog, IDCANCEL);
  ASSERT_TRUE(
      WaitUntil([&] { return folder.ReadIni().find("BlueFinish=255") != std::string::npos; }));
  EXPECT_EQ(folder.ReadIni(),
            "[Analog Color 2]\r\nRedFinish=0\r\nGreenFinish=0\r\nBlueFinish=255\r\n");

  // "From" of fade 3 with a colour typed in and OK: written, the preview and the bars redrawn.
  Click(ChildById(page, 1006));
  dialog = WaitForColorDialog(pid);
  ASSERT_NE(dialog, nullptr);
  TypeColor(dialog, 0, 200, 100);
  CloseColorDialog(dialog, IDOK);
  ASSERT_TRUE(
      WaitUntil([&] { return folder.ReadIni().find("BlueStart=100") != std::string::npos; }));
  EXPECT_NE(folder.ReadIni().find("RedStart=0\r\nGreenStart=200\r\nBlueStart=100\r\n"),
            std::string::npos);
  // The fade from (0,200,100) to (0,0,255) steps by (0, 6, -5) per band: band 30 holds the
  // picture's rows 90 to 92 and a full bar ends in band 31. Inside its sunken edge the preview
  // has 33 by 93 pixels for the picture, which Wine squeezes in: row 90 shows band 30 whether
  // the picture is squeezed or cut.
  const HWND preview = ChildById(page, previews[2]);
  EXPECT_TRUE(WaitUntil([&] { return ClientPixel(preview, 5, 90) == RGB(0, 180, 105); }))
      << Hex(ClientPixel(preview, 5, 90));
  ASSERT_TRUE(player.WaitFrames(4));
  for (HWND window : {player.Left(), player.Right()}) {
    EXPECT_EQ(Hex(ScreenShot(window).At(20, 105)), Hex(RGB(0, 186, 100)));
  }

  ASSERT_TRUE(CloseSheet(sheet, IDOK));
  StopVis(player.Process());
  EXPECT_NE(folder.ReadIni().find("[Analog]\r\nFallOff=6\r\nColor Fade=2\r\n"), std::string::npos)
      << folder.ReadIni();
}

TEST(BoomvisSheets, TheSplitSliderEmptiesACircleAndItsEndsLoadAsTheDefault) {
  PluginsFolder folder;
  Player player(folder, kWooferTweeter);
  ASSERT_TRUE(player.Ready());
  const DWORD pid = player.Process().ProcessId();
  player.SetBins(255);
  const HWND sheet = OpenSheet(player.Process(), 107, "Woofer and Tweeter");
  ASSERT_NE(sheet, nullptr);
  const HWND page = Page(sheet, 0);
  const HWND split = ChildById(page, 1002);
  EXPECT_EQ(SendMessageA(split, TBM_GETRANGEMAX, 0, 0), 576);
  EXPECT_EQ(SendMessageA(split, TBM_GETNUMTICS, 0, 0), 25);  // 0, 25, ..., 575 and 576
  EXPECT_EQ(Position(split), 72);
  // The swatches: 30 by 20 pictures in the file's colours.
  const HWND woofer = ChildById(page, 1015);
  const HWND tweeter = ChildById(page, 1016);
  EXPECT_EQ(WindowRect(woofer).right - WindowRect(woofer).left, 30);
  EXPECT_EQ(WindowRect(woofer).bottom - WindowRect(woofer).top, 20);
  EXPECT_EQ(Hex(PaintedPixel(woofer, 10, 8, RGB(255, 255, 0))), Hex(RGB(255, 255, 0)));
  EXPECT_EQ(Hex(PaintedPixel(tweeter, 10, 8, RGB(255, 0, 0))), Hex(RGB(255, 0, 0)));
  SaveSheetScreenshot(sheet, "sheet-woofer-tweeter");

  // Split 0: the woofer averages nothing and stays dark; 576: the tweeter does.
  const COLORREF black = RGB(0, 0, 0);
  PressKey(split, VK_HOME);
  ASSERT_TRUE(WaitUntil([&] { return Position(split) == 0; }));
  ASSERT_TRUE(player.WaitFrames(15));  // a tenth per frame
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(26, 87)), Hex(black));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(25, 31)), Hex(RGB(255, 0, 0)));
  PressKey(split, VK_END);
  ASSERT_TRUE(WaitUntil([&] { return Position(split) == 576; }));
  ASSERT_TRUE(player.WaitFrames(15));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(26, 87)), Hex(RGB(255, 255, 0)));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(25, 31)), Hex(black));

  // The woofer's colour chosen: written at once, the swatch and the next disc in it.
  Click(ChildById(page, 1017));
  const HWND dialog = WaitForColorDialog(pid);
  ASSERT_NE(dialog, nullptr);
  TypeColor(dialog, 0, 128, 255);
  CloseColorDialog(dialog, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return folder.ReadIni().find("BlueLow=255") != std::string::npos; }));
  EXPECT_EQ(folder.ReadIni(),
            "[Woofer and Tweeter]\r\nRedLow=0\r\nGreenLow=128\r\nBlueLow=255\r\n");
  EXPECT_TRUE(WaitUntil([&] { return ClientPixel(woofer, 10, 8) == RGB(0, 128, 255); }));
  player.SetBins(0);
  ASSERT_TRUE(player.WaitFrames(15));
  player.SetBins(255);
  ASSERT_TRUE(player.WaitFrames(4));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(26, 87)), Hex(RGB(0, 128, 255)));

  // 576 is saved and loads as 72; so does 0, set on the modal sheet of the stopped module.
  StopVis(player.Process());
  EXPECT_NE(folder.ReadIni().find("Split=576"), std::string::npos) << folder.ReadIni();
  Configure(player.Process());
  HWND modal = WaitForSheet(pid);
  ASSERT_NE(modal, nullptr);
  HWND modalSplit = ChildById(Page(modal, 0), 1002);
  EXPECT_EQ(Position(modalSplit), 72);
  PressKey(modalSplit, VK_HOME);
  ASSERT_TRUE(WaitUntil([&] { return Position(modalSplit) == 0; }));
  ASSERT_TRUE(CloseSheet(modal, IDOK));
  EXPECT_NE(folder.ReadIni().find("Split=0"), std::string::npos) << folder.ReadIni();
  Configure(player.Process());
  modal = WaitForSheet(pid);
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(Position(ChildById(Page(modal, 0), 1002)), 72);
  ASSERT_TRUE(CloseSheet(modal, IDCANCEL));
}

TEST(BoomvisSheets, GlowColoursActFromTheNextFrameAndAStoppedSheetKeepsThemAcrossPages) {
  PluginsFolder folder;
  Player player(folder, kGlow);
  ASSERT_TRUE(player.Ready());
  const DWORD pid = player.Process().ProcessId();
  player.SetBins(255);
  HWND sheet = OpenSheet(player.Process(), 126, "Glow");
  ASSERT_NE(sheet, nullptr);
  HWND page = Page(sheet, 0);
  EXPECT_EQ(Hex(PaintedPixel(ChildById(page, 1018), 10, 8, RGB(0, 0, 0))), Hex(RGB(0, 0, 0)));
  EXPECT_EQ(Hex(PaintedPixel(ChildById(page, 1020), 10, 8, RGB(255, 255, 0))),
            Hex(RGB(255, 255, 0)));
  SaveSheetScreenshot(sheet, "sheet-glow");
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(25, 58)), Hex(RGB(255, 255, 0)));

  Click(ChildById(page, 1022));
  HWND dialog = WaitForColorDialog(pid);
  ASSERT_NE(dialog, nullptr);
  TypeColor(dialog, 255, 0, 255);
  CloseColorDialog(dialog, IDOK);
  EXPECT_TRUE(
      WaitUntil([&] { return ClientPixel(ChildById(page, 1020), 10, 8) == RGB(255, 0, 255); }));
  ASSERT_TRUE(player.WaitFrames(3));
  EXPECT_EQ(Hex(ScreenShot(player.Left()).At(25, 58)), Hex(RGB(255, 0, 255)));
  EXPECT_FALSE(folder.IniExists());  // kept in memory until saved
  ASSERT_TRUE(CloseSheet(sheet, IDOK));
  StopVis(player.Process());
  EXPECT_NE(folder.ReadIni().find("RedHigh=255\r\nGreenHigh=0\r\nBlueHigh=255"), std::string::npos)
      << folder.ReadIni();

  // Stopped: a colour chosen on the Glow page survives a visit to the General page, whose
  // start would otherwise read the file again.
  Configure(player.Process());
  sheet = WaitForSheet(pid);
  ASSERT_NE(sheet, nullptr);
  page = Page(sheet, 0);
  Click(ChildById(page, 1021));
  dialog = WaitForColorDialog(pid);
  ASSERT_NE(dialog, nullptr);
  TypeColor(dialog, 10, 20, 30);
  CloseColorDialog(dialog, IDOK);
  ASSERT_TRUE(
      WaitUntil([&] { return ClientPixel(ChildById(page, 1018), 10, 8) == RGB(10, 20, 30); }));
  ShowPage(sheet, 1);
  ASSERT_TRUE(CloseSheet(sheet, IDOK));
  EXPECT_EQ(folder.ReadIni(),
            "[Glow]\r\nFallOff=9\r\nAmplitude=50\r\nLog=1\r\nRedLow=10\r\nGreenLow=20\r\n"
            "BlueLow=30\r\nRedHigh=255\r\nGreenHigh=0\r\nBlueHigh=255\r\n");
}

}  // namespace
