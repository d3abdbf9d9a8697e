// boomvis rendering for an evening: each of its four modules in the stand-in, rendering as fast
// as the player thread lets it, stopped and started again and again, as a user switching the
// visualization off and on does. The player process's handles, GDI and USER objects and
// private memory must end where they began.
//   boomvis_soak [--frames N] [--cycles N]    (frames and stop/start cycles of each module)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "boomvis/tests/BoomvisTestSupport.h"
#include "tests/reliability/Report.h"
#include "tests/reliability/Scenario.h"
#include "tools/standin/StandInCommands.h"
#include "tools/testkit/HangWatchdog.h"
#include "tools/testkit/Wait.h"

using namespace boomvis_test;

namespace {

const char* const kModules[] = {"Digital", "Analog", "Woofer and Tweeter", "Glow"};

long Frames(HWND player) { return static_cast<long>(SendMessageA(player, kStandInFramesRendered, 0, 0)); }

}  // namespace

int main(int argc, char** argv) {
  long frames = FullRun() ? 50000 : 300;
  int cycles = FullRun() ? 25 : 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--frames") frames = std::atol(argv[i + 1]);
    if (name == "--cycles") cycles = std::atoi(argv[i + 1]);
  }
  hang_watchdog::WatchRun(HangBoundMs(3 * 3600 * 1000), "boomvis soak");
  bool passed = true;
  for (int module = 0; module < 4; ++module) {
    ScenarioReport report;
    report.scenario = std::string("boomvis soak: ") + kModules[module] + ", " +
                      std::to_string(frames) + " frames, " + std::to_string(cycles) +
                      " stops and starts";
    report.lost = -1;
    auto fail = [&](const std::string& what) {
      ++report.failures;
      if (report.notes.size() < 10) report.notes.push_back(what);
    };
    PluginsFolder folder;
    Player player(folder, module, {"--frame-delay", "0", "--file", "C:\\Music\\Evening.mp3",
                                   "--play", "--title-seconds", "36000"});
    if (!player.Ready()) {
      std::printf("%s did not start\n", kModules[module]);
      return 2;
    }
    LogTail started(player.Process().LogPath(), "vis render-first");
    LogTail stopped(player.Process().LogPath(), "vis shutdown-done");
    auto stop = [&] {
      const long before = stopped.Count();
      PostMessageA(player.Window(), WM_COMMAND, kStandInStopVis, 0);
      if (!WaitUntil([&] { return stopped.Count() > before; }, 60000)) fail("a stop did not end");
    };
    auto start = [&] {
      const long before = started.Count();
      PostMessageA(player.Window(), WM_COMMAND, kStandInStartVis, 0);
      if (!WaitUntil([&] { return started.Count() > before; }, 60000)) fail("a start drew nothing");
    };
    auto render = [&](long count) {
      const long from = Frames(player.Window());
      if (!WaitUntil([&] { return Frames(player.Window()) >= from + count; },
                     static_cast<DWORD>(60000 + count * 20))) {
        fail("rendering stalled after " + std::to_string(Frames(player.Window()) - from) +
             " frames");
      }
      report.operations += Frames(player.Window()) - from;
    };

    // One cycle first, so that what a module makes once for the process is there; the figures
    // are taken with the visualization stopped, when a module holds nothing.
    render(frames / cycles / 4 + 1);
    stop();
    ResourceProbe probe(player.Process().ProcessId());
    ProcessFigures figures;
    figures.process = "player with boomvis";
    figures.start = MeasureWhenIdle(probe);
    const auto gdiAtStart = probe.GdiObjectTypes();
    report.operations = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
      start();
      render(frames / cycles);
      stop();
    }
    figures.end = MeasureWhenIdle(probe, figures.start, kClientSlack);
    report.processes.push_back(figures);
    const std::string growth = Growth(figures, kClientSlack);
    if (!growth.empty()) {
      fail("grew: " + growth + " (GDI " + HandleTypeChange(gdiAtStart, probe.GdiObjectTypes()) + ")");
    }
    report.Print();
    passed = passed && report.Passed(kClientSlack);
    if (player.Process().Close() != 0) {
      std::printf("the player did not close cleanly\n");
      passed = false;
    }
  }
  return passed ? 0 : 1;
}
