// The stand-in player: a window of the player's class that answers its messages and loads
// plug-ins (the command line: StandInOptions.h).
#include <windows.h>

#include <string>
#include <vector>

#include "host/PlayerMessages.h"
#include "tools/standin/Log.h"
#include "tools/standin/PlayerModel.h"
#include "tools/standin/PluginHost.h"
#include "tools/standin/StandInCommands.h"
#include "tools/standin/StandInOptions.h"
#include "tools/standin/StandInWindow.h"

namespace {

// The "Plugins" folder beside the program, as the player's.
std::string DefaultPluginsDir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir = path;
  // Everything after the last backslash is cut off. With no backslash, npos + 1 wraps to 0, the
  // whole string is erased, and the result is the relative folder "Plugins".
  dir.erase(dir.find_last_of('\\') + 1);
  return dir + "Plugins";
}

int Run(const StandInOptions& options, HINSTANCE instance) {
  Log log(options.logPath, options.logTimes);
  // The model and plug-in host are built before the window that refers to them. They are destroyed
  // in reverse order, so the window goes first and the log last.
  PlayerModel model(options.versionWord, options.titleSeconds);
  PluginHost plugins(log, options.pluginsDir, options.visModule,
                     ParseSpectrum(options.spectrum).value_or(FixedSpectrum{}), options.frameDelay);
  StandInWindow window(options, log, model, plugins);
  if (!window.Create(instance)) return 1;

  // The files are added before LogEvents, so their "event add" lines come first in the log.
  for (const std::string& file : options.files) model.AddFile(file);
  window.LogEvents();
  // Plug-ins load only once the window exists, because their records need its handle.
  plugins.LoadGeneralPlugins(window.Handle());
  plugins.LoadVisPlugin(window.Handle());
  if (options.visEnabled) plugins.StartVis();
  if (options.play) PostMessageA(window.Handle(), WM_COMMAND, host::kCmdPlay, 0);
  if (options.wander) PostMessageA(window.Handle(), kStandInWander, kStandInWanderPauseMs, 0);
  // StandInProcess waits for this line before looking for the window, so it must come after all
  // setup.
  log.Line("ready");

  MSG msg;
  // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  log.Line("exit");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own name is skipped; only the arguments after it are parsed.
  StandInOptions options = ParseStandInOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.pluginsDir.empty()) options.pluginsDir = DefaultPluginsDir();
  return Run(options, GetModuleHandleA(nullptr));
}
