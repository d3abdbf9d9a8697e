// What the plug-in does to the player that hosts it: many runs beside a player that never stands
// still leave nothing behind, nothing of it is called once it is stopped and unloaded, no other
// program loads it, and what one window's paint and an open settings sheet do to the run.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "boomvis/tests/BoomvisTestSupport.h"
#include "tools/resprobe/ResourceProbe.h"
#include "tools/standin/StandInCommands.h"
#include "tools/testkit/WindowQuery.h"

using namespace boomvis_test;

namespace {

constexpr int kDigital = 0;
constexpr int kAnalog = 1;
const char* const kClassNames[] = {"Digital", "Analog", "Woofer and Tweeter", "Glow"};
constexpr char kPluginName[] = "vis_boomvis.dll";

// A command of the stand-in's own, carried out when the call returns.
void Command(const StandInProcess& player, uint32_t command) {
  SendMessageA(player.Window(), WM_COMMAND, command, 0);
}

long FramesRendered(const StandInProcess& player) {
  return static_cast<long>(SendMessageA(player.Window(), kStandInFramesRendered, 0, 0));
}

// Starts the selected module and waits until it has drawn a few frames.
bool StartAndRender(const StandInProcess& player, int frames = 2) {
  const long before = FramesRendered(player);
  Command(player, kStandInStartVis);
  return WaitUntil([&] { return FramesRendered(player) >= before + frames; }, 60000);
}

// Whether a process answers its window's messages.
bool Answers(const StandInProcess& player) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutA(player.Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 20000, &answer) !=
         0;
}

bool AnySpeakerWindow(DWORD processId) {
  for (const char* name : kClassNames) {
    if (FindProcessWindow(processId, name, false)) return true;
  }
  return false;
}

// One run's settings, so that every start reads other colours, fades and scales.
std::string SettingsOfRun(int run) {
  const int c = (run * 37) % 256;
  const std::string n = std::to_string(c);
  return "[Digital]\r\nLog=" + std::to_string(run % 2) + "\r\n" +
         "[Analog]\r\nColor Fade=" + std::to_string(run % 4) + "\r\n" +
         "[Analog Color " + std::to_string(run % 4) + "]\r\nRedStart=" + n + "\r\nBlueFinish=" +
         n + "\r\n" + "[Woofer and Tweeter]\r\nRedLow=" + n + "\r\nBlueHigh=" + n +
         "\r\nSplit=" + std::to_string(2 + run) + "\r\n" + "[Glow]\r\nGreenLow=" + n +
         "\r\nRedHigh=" + n + "\r\n";
}

// The four modules in turn, each started and stopped `runs` times in all beside a player that
// moves and changes size all the while; between runs the file's colours change, and every
// Analog run steps its fade with a click. Counts are taken after the first round of the four
// and after the last run, each with the player standing still.
struct StressResult {
  ResourceCounts first, last;
};

// The process's figures with the player standing still: the least of three counts, since the
// player's own painting holds a few objects for a moment now and then.
ResourceCounts Settled(ResourceProbe& probe) {
  ResourceCounts least = probe.Measure();
  for (int i = 0; i < 2; ++i) {
    const ResourceCounts c = probe.Measure();
    least.kernelHandles = std::min(least.kernelHandles, c.kernelHandles);
    least.gdiObjects = std::min(least.gdiObjects, c.gdiObjects);
    least.userObjects = std::min(least.userObjects, c.userObjects);
  }
  return least;
}

StressResult StartAndStopBesideAWanderingPlayer(const PluginsFolder& folder, int runs) {
  StressResult result;
  StandInProcess player({"--plugins", folder.Path(), "--no-vis", "--file", "a.mp3", "--play",
                         "--wander"});
  EXPECT_TRUE(player.Ready());
  if (!player.Ready()) return result;
  const DWORD pid = player.ProcessId();
  ResourceProbe probe(pid);
  probe.Measure();  // the probe's own library goes into the process here
  for (int run = 0; run < runs; ++run) {
    const int module = run % 4;
    folder.WriteIni(SettingsOfRun(run));
    EXPECT_EQ(SendMessageA(player.Window(), kStandInSelectVisModule, module, 0), 1) << run;
    if (!StartAndRender(player)) {
      ADD_FAILURE() << "run " << run << " drew no frame";
      break;
    }
    if (module == kAnalog) {
      const HWND speaker = FindProcessWindow(pid, kClassNames[kAnalog]);
      EXPECT_NE(speaker, nullptr) << run;
      Click(speaker, 20, 20);
      const long frames = FramesRendered(player);
      EXPECT_TRUE(WaitUntil([&] { return FramesRendered(player) >= frames + 2; }, 60000));
    }
    Command(player, kStandInStopVis);
    if (!Answers(player)) {
      ADD_FAILURE() << "the player stopped answering after run " << run;
      break;
    }
    EXPECT_FALSE(AnySpeakerWindow(pid)) << run;
    if (run == 3 || run == runs - 1) {
      const long moves = static_cast<long>(SendMessageA(player.Window(), kStandInWander, 0, 0));
      EXPECT_GT(moves, run) << "the player did not wander";
      (run == 3 ? result.first : result.last) = Settled(probe);
      SendMessageA(player.Window(), kStandInWander, kStandInWanderPauseMs, 0);
    }
  }
  int starts = 0;
  for (const auto& line : player.LogLines()) starts += line == "vis initialize 0";
  EXPECT_EQ(starts, runs);
  EXPECT_EQ(player.Close(), 0);
  return result;
}

TEST(BoomvisHost, TwoHundredRunsBesideAPlayerThatNeverStandsStillLeaveNothingBehind) {
  PluginsFolder folder;
  const StressResult r = StartAndStopBesideAWanderingPlayer(folder, 200);
  ASSERT_GT(r.first.gdiObjects, 0);
  ASSERT_GT(r.first.userObjects, 0);
  ASSERT_GT(r.first.kernelHandles, 0);
  EXPECT_EQ(r.last.gdiObjects, r.first.gdiObjects);
  EXPECT_EQ(r.last.userObjects, r.first.userObjects);
  EXPECT_EQ(r.last.kernelHandles, r.first.kernelHandles);
  std::printf("the player after 4 runs: %s; after 200: %s\n", Describe(r.first).c_str(),
              Describe(r.last).c_str());
}

// The same count, with a build of the plug-in that keeps one brush of every start: the check
// sees the leak.
TEST(BoomvisHost, TheObjectCountSeesOneBrushLeakedAtEveryStart) {
  PluginsFolder folder(LeakyPluginFile());
  const StressResult r = StartAndStopBesideAWanderingPlayer(folder, 12);
  ASSERT_GT(r.first.gdiObjects, 0);
  EXPECT_EQ(r.last.gdiObjects - r.first.gdiObjects, 8);  // runs 5 to 12
  EXPECT_EQ(r.last.userObjects, r.first.userObjects);
}

TEST(BoomvisHost, OnceStoppedAndUnloadedAMovingPlayerCallsNothingOfThePlugin) {
  PluginsFolder folder;
  StandInProcess player({"--plugins", folder.Path(), "--no-vis", "--wander"});
  ASSERT_TRUE(player.Ready());
  const DWORD pid = player.ProcessId();
  for (int module = 0; module < 4; ++module) {
    ASSERT_EQ(SendMessageA(player.Window(), kStandInSelectVisModule, module, 0), 1);
    ASSERT_TRUE(StartAndRender(player)) << module;
    Command(player, kStandInStopVis);
  }
  EXPECT_FALSE(AnySpeakerWindow(pid));
  EXPECT_TRUE(HasModule(pid, kPluginName));
  Command(player, kStandInUnloadVis);
  ASSERT_TRUE(player.WaitForLog("vis unload"));
  EXPECT_FALSE(HasModule(pid, kPluginName));

  // A hook left on the player's thread would now run code that is gone, or (under Wine) load
  // the library again to run its hook procedure.
  const auto wander = [&] {
    return static_cast<long>(
        SendMessageA(player.Window(), kStandInWander, kStandInWanderPauseMs, 0));
  };
  const long moves = wander();
  ASSERT_TRUE(WaitUntil([&] { return wander() >= moves + 200; }, 60000));
  EXPECT_TRUE(Answers(player));
  EXPECT_FALSE(HasModule(pid, kPluginName));
  EXPECT_FALSE(AnySpeakerWindow(pid));
  EXPECT_EQ(player.Close(), 0);
}

TEST(BoomvisHost, DigitalAndAnalogLoadIntoNoOtherProgram) {
  PluginsFolder folder;
  EmptyFolder nothing;
  StandInProcess other({"--plugins", nothing.Path(), "--no-vis", "--at", "300,500"});
  ASSERT_TRUE(other.Ready());
  for (int module : {kDigital, kAnalog}) {
    Player player(folder, module);
    ASSERT_TRUE(player.Ready()) << module;
    // Messages sent to the other program's window: a hook for every thread would run there,
    // and load the library to do so.
    for (int i = 0; i < 5; ++i) {
      SetWindowPos(other.Window(), nullptr, 300 + 10 * i, 500, 275, 116 + i,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ASSERT_TRUE(Answers(other));
    EXPECT_TRUE(HasModule(player.Process().ProcessId(), kPluginName)) << module;
    EXPECT_FALSE(HasModule(other.ProcessId(), kPluginName)) << module;
  }
}

// How many of Digital's lamps are lit, by each lamp's ground colour.
int LitLamps(HWND window) {
  const ScreenShot shot(window);
  int lit = 0;
  for (int k = 1; k <= 7; ++k) {
    const COLORREF ground = shot.At(10, 110 - 14 * k);
    if (GetRValue(ground) >= 100 || GetGValue(ground) >= 100) lit = k;
  }
  return lit;
}

// How many rows of Analog's bar are lit, from the well's bottom up.
int BarRows(HWND window) {
  const ScreenShot shot(window);
  int rows = 0;
  while (rows < 95 && GetRValue(shot.At(20, 105 - rows)) >= 100) ++rows;
  return rows;
}

// Painting one window, even a corner of it, starts both windows' levels from nothing: both are
// painted whole, or they would keep a bar or lamps above their level.
TEST(BoomvisHost, PaintingACornerOfOneDigitalOrAnalogWindowPaintsBothWhole) {
  const struct {
    int module;
    int (*shown)(HWND);
    int loud, quiet;  // full scale, then ln 16 / ln 255 = 0.5004
  } cases[] = {{kDigital, LitLamps, 7, 3}, {kAnalog, BarRows, 95, 47}};
  for (const auto& c : cases) {
    PluginsFolder folder;
    Player player(folder, c.module);
    ASSERT_TRUE(player.Ready()) << c.module;
    player.SetBins(255);
    ASSERT_TRUE(WaitUntil([&] {
      return c.shown(player.Left()) == c.loud && c.shown(player.Right()) == c.loud;
    })) << c.module;
    SendMessageA(player.Window(), kStandInHoldVis, 1, 0);

    // A corner of the left window painted, as when a small window that covered it goes away.
    const RECT corner = {0, 0, 8, 8};
    RedrawWindow(player.Left(), &corner, nullptr, RDW_INVALIDATE);
    EXPECT_TRUE(WaitUntil([&] {
      return c.shown(player.Left()) == 0 && c.shown(player.Right()) == 0;
    })) << c.module << ": left " << c.shown(player.Left()) << ", right " << c.shown(player.Right());

    // From nothing both rise to the quieter level, and show no more than that.
    player.SetBins(8);
    SendMessageA(player.Window(), kStandInHoldVis, 0, 0);
    ASSERT_TRUE(player.WaitFrames(3));
    EXPECT_EQ(c.shown(player.Left()), c.quiet) << c.module;
    EXPECT_EQ(c.shown(player.Right()), c.quiet) << c.module;
  }
}

// A stopped module's sheet that is still open when the module starts: the run uses what the
// sheet shows, not the file under it.
TEST(BoomvisHost, AModuleStartedUnderItsOpenSheetRunsWhatTheSheetShows) {
  PluginsFolder folder;
  StandInProcess player({"--plugins", folder.Path(), "--vis-module", "1", "--no-vis"});
  ASSERT_TRUE(player.Ready());
  const DWORD pid = player.ProcessId();
  PostMessageA(player.Window(), WM_COMMAND, kStandInConfigureVis, 0);
  const HWND sheet = WaitForSheet(pid);
  ASSERT_NE(sheet, nullptr);
  SetWindowPos(sheet, nullptr, 20, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_INDEXTOHWND, 0, 0));
  const HWND fade3 = ChildById(page, 1015);
  PostMessageA(fade3, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageA(fade3, BM_GETCHECK, 0, 0) == BST_CHECKED; }));

  // Started from the player while its sheet is open (the sheet's loop runs the player's
  // messages).
  SendMessageA(player.Window(), kStandInSetSpectrum, 0xFFFFFFFF, 576);
  PostMessageA(player.Window(), WM_COMMAND, kStandInStartVis, 0);
  ASSERT_TRUE(player.WaitForLog("vis render-first", 60000));
  HWND speakers[2] = {};
  ASSERT_TRUE(WaitUntil([&] {
    speakers[0] = FindProcessWindow(pid, "Analog");
    return speakers[0] != nullptr;
  }));
  // Fade 3's finish colour at the top of a full bar, in the first window found.
  EXPECT_TRUE(WaitUntil([&] { return ScreenShot(speakers[0]).At(20, 12) == RGB(0, 0, 255); }))
      << Hex(ScreenShot(speakers[0]).At(20, 12));

  PostMessageA(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet); }));
  Command(player, kStandInStopVis);
  EXPECT_NE(folder.ReadIni().find("[Analog]\r\nFallOff=6\r\nColor Fade=2\r\n"), std::string::npos)
      << folder.ReadIni();
}

}  // namespace
