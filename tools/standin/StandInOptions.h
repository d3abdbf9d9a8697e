// The stand-in's command line:
//   standin.exe [--version HEX] [--log FILE] [--plugins DIR] [--vis-module N] [--no-vis]
//               [--title-seconds N] [--at X,Y] [--file PATH]... [--play] [--log-times]
//               [--spectrum LOW0,HIGH0,LOW1,HIGH1,SPLIT] [--frame-delay MS] [--wander]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StandInOptions {
  uint32_t versionWord = 0x16AF;  // v1.60
  std::string logPath;
  bool logTimes = false;
  std::string pluginsDir;  // empty: the "Plugins" folder beside the program
  int visModule = 0;
  bool visEnabled = true;
  int titleSeconds = 180;
  int x = 200, y = 200;
  std::vector<std::string> files;
  bool play = false;     // starts playing the first file, as the Play button would
  std::string spectrum;  // a fixed spectrum instead of the test signal
  int frameDelay = -1;   // the pause between frames (0 to 100 ms); the module's own when negative
  bool wander = false;   // the window moves and changes size as in a quick drag, from a thread
};

// The options from the arguments after the program's name. An option that needs a value and
// comes last is ignored, as are unknown arguments; numbers read as far as they are numbers
// (atoi, strtoul), so a bad one reads as 0.
StandInOptions ParseStandInOptions(const std::vector<std::string>& args);
