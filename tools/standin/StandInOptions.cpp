// The stand-in's command line.
#include "tools/standin/StandInOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

StandInOptions ParseStandInOptions(const std::vector<std::string>& args) {
  StandInOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option that takes a value consumes the next argument through ++i. As the last argument it
    // matches no branch and is ignored.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--version" && hasValue) {
      // Base 16, so "1A" gives 26; text with no hex digits gives 0.
      o.versionWord = static_cast<uint32_t>(std::strtoul(args[++i].c_str(), nullptr, 16));
    } else if (arg == "--log" && hasValue) {
      o.logPath = args[++i];
    } else if (arg == "--plugins" && hasValue) {
      o.pluginsDir = args[++i];
    } else if (arg == "--vis-module" && hasValue) {
      o.visModule = std::atoi(args[++i].c_str());
    } else if (arg == "--log-times") {
      o.logTimes = true;
    } else if (arg == "--play") {
      o.play = true;
    } else if (arg == "--wander") {
      o.wander = true;
    } else if (arg == "--no-vis") {
      o.visEnabled = false;
    } else if (arg == "--title-seconds" && hasValue) {
      // The length is at least one second: "0" or "abc" gives 1.
      o.titleSeconds = std::max(1, std::atoi(args[++i].c_str()));
    } else if (arg == "--at" && hasValue) {
      // If only one number parses, y keeps its default of 200.
      std::sscanf(args[++i].c_str(), "%d,%d", &o.x, &o.y);
    } else if (arg == "--file" && hasValue) {
      // --file adds to the list on each use; other options simply take their last value.
      o.files.push_back(args[++i]);
    } else if (arg == "--spectrum" && hasValue) {
      o.spectrum = args[++i];
    } else if (arg == "--frame-delay" && hasValue) {
      // The clamp keeps the value in 0–100, so a negative delay cannot be given here: -5 becomes 0
      // and 250 becomes 100.
      o.frameDelay = std::clamp(std::atoi(args[++i].c_str()), 0, 100);
    }
  }
  return o;
}
