// The stand-in's command line: every option, their defaults and what a bad one reads as.
#include <gtest/gtest.h>

#include "tools/standin/StandInOptions.h"

namespace {

using Args = std::vector<std::string>;

// Without arguments every field keeps its default.
TEST(StandInOptions, DefaultsWithoutArguments) {
  const StandInOptions o = ParseStandInOptions({});
  EXPECT_EQ(o.versionWord, 0x16AFu);
  EXPECT_EQ(o.logPath, "");
  EXPECT_FALSE(o.logTimes);
  EXPECT_EQ(o.pluginsDir, "");
  EXPECT_EQ(o.visModule, 0);
  EXPECT_TRUE(o.visEnabled);
  EXPECT_EQ(o.titleSeconds, 180);
  EXPECT_EQ(o.x, 200);
  EXPECT_EQ(o.y, 200);
  EXPECT_TRUE(o.files.empty());
  EXPECT_FALSE(o.play);
  EXPECT_EQ(o.spectrum, "");
  // -1 marks an absent --frame-delay, apart from the 0..100 range a given value is clamped to.
  EXPECT_EQ(o.frameDelay, -1);
  EXPECT_FALSE(o.wander);
}

TEST(StandInOptions, EveryOption) {
  // Covers every option; "2004" is read as hex, "--at" takes "x,y" with negatives allowed, and
  // repeated --file values add up in order, spaces kept.
  const StandInOptions o = ParseStandInOptions(
      {"--version", "2004", "--log", "C:\\log.txt", "--log-times", "--plugins", "Z:\\p",
       "--vis-module", "3", "--no-vis", "--title-seconds", "10", "--at", "-5,700", "--file",
       "a.mp3", "--play", "--file", "b c.mp3", "--spectrum", "1,2,3,4,5", "--frame-delay", "0",
       "--wander"});
  EXPECT_EQ(o.versionWord, 0x2004u);
  EXPECT_EQ(o.logPath, "C:\\log.txt");
  EXPECT_TRUE(o.logTimes);
  EXPECT_EQ(o.pluginsDir, "Z:\\p");
  EXPECT_EQ(o.visModule, 3);
  EXPECT_FALSE(o.visEnabled);
  EXPECT_EQ(o.titleSeconds, 10);
  EXPECT_EQ(o.x, -5);
  EXPECT_EQ(o.y, 700);
  EXPECT_EQ(o.files, (Args{"a.mp3", "b c.mp3"}));
  EXPECT_TRUE(o.play);
  EXPECT_EQ(o.spectrum, "1,2,3,4,5");
  EXPECT_EQ(o.frameDelay, 0);
  EXPECT_TRUE(o.wander);
}

TEST(StandInOptions, FrameDelayIsHeldBetweenNoPauseAndATenthOfASecond) {
  // Values below 0 rise to 0, those above 100 fall to 100, and any in between stand.
  EXPECT_EQ(ParseStandInOptions({"--frame-delay", "-3"}).frameDelay, 0);
  EXPECT_EQ(ParseStandInOptions({"--frame-delay", "250"}).frameDelay, 100);
  EXPECT_EQ(ParseStandInOptions({"--frame-delay", "7"}).frameDelay, 7);
}

TEST(StandInOptions, OddValuesReadAsTheirNumbersDo) {
  const struct {
    const char* behaviour;
    Args args;
    uint32_t version;
    int titleSeconds, x, y, visModule;
  } cases[] = {
      {"version is hexadecimal, with or without 0x", {"--version", "0x1A"}, 0x1A, 180, 200, 200, 0},
      {"a version that is no number reads 0", {"--version", "v1"}, 0, 180, 200, 200, 0},
      {"a title of no seconds lasts one second", {"--title-seconds", "0"}, 0x16AF, 1, 200, 200, 0},
      {"a negative title length too", {"--title-seconds", "-20"}, 0x16AF, 1, 200, 200, 0},
      {"a place without its y keeps the y", {"--at", "30"}, 0x16AF, 180, 30, 200, 0},
      {"a place that is no number keeps both", {"--at", "left"}, 0x16AF, 180, 200, 200, 0},
      {"a module that is no number is the first", {"--vis-module", "x"}, 0x16AF, 180, 200, 200, 0},
      {"the last option of many wins", {"--vis-module", "1", "--vis-module", "2"}, 0x16AF, 180,
       200, 200, 2},
  };
  // Each case differs from the defaults in one option, so the expected values show what else stays
  // at 0x16AF, 180 seconds, 200,200 and module 0.
  for (const auto& c : cases) {
    const StandInOptions o = ParseStandInOptions(c.args);
    EXPECT_EQ(o.versionWord, c.version) << c.behaviour;
    EXPECT_EQ(o.titleSeconds, c.titleSeconds) << c.behaviour;
    EXPECT_EQ(o.x, c.x) << c.behaviour;
    EXPECT_EQ(o.y, c.y) << c.behaviour;
    EXPECT_EQ(o.visModule, c.visModule) << c.behaviour;
  }
}

TEST(StandInOptions, AValueOptionWithoutItsValueAndUnknownArgumentsAreIgnored) {
  // "--bogus" is unknown and the bare "x.mp3" is not a file; the trailing "--file" lacks its
  // value, so no file is added.
  const StandInOptions o = ParseStandInOptions({"--bogus", "x.mp3", "--play", "--file"});
  EXPECT_TRUE(o.play);
  EXPECT_TRUE(o.files.empty());
  // A value is taken as it stands, even when it looks like an option.
  const StandInOptions v = ParseStandInOptions({"--log", "--play"});
  // The value after --log is taken as the path, so --play is never seen as an option.
  EXPECT_EQ(v.logPath, "--play");
  EXPECT_FALSE(v.play);
}

}  // namespace
