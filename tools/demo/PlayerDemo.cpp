// A short scripted run that drives the player through TWinAmp and says what happens.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tandemix/core/ConvertError.h"
#include "tandemix/core/WinAmp.h"
#include "tandemix/win32/Win32PlayerWindow.h"

namespace {

const char* StatusText(TWinAmpStatus status) {
  switch (status) {
    case waStopped: return "stopped";
    case waPlaying: return "playing";
    case waPaused: return "paused";
    // Any other status value lands here.
    default: return "error (no player, or its version is refused)";
  }
}

void Report(TWinAmp& winAmp, const char* step) {
  std::printf("%-34s status %s, position %d ms, length %d s\n", step, StatusText(winAmp.Status()),
              winAmp.Position(), winAmp.Length());
  // Flushed so each line shows at once when the output goes to a pipe.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Win32PlayerWindow window;
  TWinAmp winAmp(window);
  // Polls up to 100 times at 100 ms, so a player has 10 s to appear.
  for (int i = 0; i < 100 && winAmp.Handle() == 0; ++i) Sleep(100);
  if (winAmp.Handle() == 0) {
    std::printf("No player window of class \"Winamp v1.x\" found.\n");
    return 1;
  }
  try {
    std::printf("Player window found; version %s.\n", winAmp.Version().c_str());
    winAmp.ClearPlaylist();
    for (int i = 1; i < argc; ++i) {
      winAmp.AddFile(argv[i]);
      std::printf("Added %s to the playlist.\n", argv[i]);
    }
    Sleep(300);  // the posted characters reach the player through its queue
    // Stop, play, pause and a seek to 0 leave the player paused at position 0, the state the first
    // report shows.
    winAmp.Stop(bvNormal);
    winAmp.Play(bvNormal);
    winAmp.Pause(bvNormal);
    winAmp.SetPosition(0);
    Report(winAmp, "Synchronized (stop, play, pause, 0):");
    winAmp.Play(bvNormal);
    Sleep(1500);
    Report(winAmp, "Play, 1.5 s later:");
    winAmp.Pause(bvNormal);
    Report(winAmp, "Pause:");
    winAmp.SetPosition(60000);
    Report(winAmp, "Seek to 1:00:");
    winAmp.Play(bvSecond);
    Sleep(1000);
    Report(winAmp, "Play (second variant), 1 s later:");
  } catch (const EConvertError& e) {
    std::printf("Conversion error: %s\n", e.what());
    return 1;
  }
  return 0;
}
