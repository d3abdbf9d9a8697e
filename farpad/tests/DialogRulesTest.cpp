// Rules of the preferences and the about box: the port field, the restart notice, the link's
// states and colours, and the shortcut's file name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "farpad/core/FieldValidation.h"
#include "farpad/core/LinkState.h"
#include "farpad/core/PreferencesChoice.h"
#include "farpad/core/ShortcutName.h"

namespace farpad {
namespace {

// Surrounding whitespace, a plus sign and leading zeros are accepted. Text that parses into 32
// bits but falls outside 0..65535 gets the range prompt. Text that does not parse at all (empty,
// blank, letters, an inner space, hex, or anything above 2147483647) gets kIntegerPrompt. A value
// comes back only together with an empty prompt.
TEST(PortField, TakesWholeNumbersFromZeroTo65535AndPromptsOtherwise) {
  const std::string range = "Please enter an integer between 0 and 65535.";
  struct Case {
    const char* text;
    std::optional<int32_t> value;
    std::string prompt;
  } const cases[] = {
      {"8000", 8000, ""},
      {"0", 0, ""},
      {"65535", 65535, ""},
      {" 8001\t", 8001, ""},
      {"+42", 42, ""},
      {"007", 7, ""},
      {"65536", std::nullopt, range},
      {"-1", std::nullopt, range},
      {"2147483647", std::nullopt, range},
      {"2147483648", std::nullopt, kIntegerPrompt},  // beyond 32 bits
      {"99999999999999999999", std::nullopt, kIntegerPrompt},
      {"", std::nullopt, kIntegerPrompt},
      {"  ", std::nullopt, kIntegerPrompt},
      {"80a0", std::nullopt, kIntegerPrompt},
      {"port", std::nullopt, kIntegerPrompt},
      {"-", std::nullopt, kIntegerPrompt},
      {"8 000", std::nullopt, kIntegerPrompt},
      {"0x1F", std::nullopt, kIntegerPrompt},
  };
  // Each case's text is quoted in the failure message, so empty and blank texts stay visible.
  for (const Case& c : cases) {
    const IntegerFieldResult result = checkIntegerField(c.text, kPortMinimum, kPortMaximum);
    EXPECT_EQ(result.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(result.prompt, c.prompt) << '"' << c.text << '"';
  }
}

// The parse covers the full signed 32-bit range: "-2147483648" is accepted and one below it is
// not.
TEST(IntegerField, ReachesBothEndsOf32Bits) {
  EXPECT_EQ(parseIntegerField("-2147483648"), INT32_MIN);
  EXPECT_EQ(parseIntegerField("2147483647"), INT32_MAX);
  EXPECT_EQ(parseIntegerField("-2147483649"), std::nullopt);
}

// The host is compared exactly, so a change of letter case alone needs a restart. The wheel mode
// never does, not even -1, which stands for no button checked.
TEST(Preferences, ARestartIsNeededOnlyForANewHostOrPort) {
  struct Case {
    const char* behaviour;
    PreferencesChoice choice;
    bool restart;
  } const cases[] = {
      {"nothing changed", {"localhost", 8000, 0}, false},
      {"wheel mode only", {"localhost", 8000, 2}, false},
      {"no wheel button checked", {"localhost", 8000, -1}, false},
      {"port 8000 to 8001", {"localhost", 8001, 0}, true},
      {"host letter case", {"Localhost", 8000, 0}, true},
      {"another host", {"10.0.0.2", 8000, 0}, true},
      {"empty host", {"", 8000, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restartNeeded("localhost", 8000, c.choice), c.restart) << c.behaviour;
  }
}

TEST(Prompts, NameTheLimits) {
  EXPECT_EQ(integerRangePrompt(1, 9), "Please enter an integer between 1 and 9.");
  EXPECT_EQ(textLengthPrompt(127), "Please enter no more than 127 characters.");
}

const LinkColour kBlue{0, 0, 255}, kPurple{128, 0, 128}, kRed{255, 0, 0};

// mouseMoved tells the caller what to do with the mouse capture. It returns Take on entering the
// link and Release on leaving it. Any move that does not cross the edge returns Keep.
TEST(LinkState, RedWhileHoveredAndBackToItsOwnColourAfterwards) {
  LinkState link;
  EXPECT_EQ(link.colour(), kBlue);
  EXPECT_EQ(link.mouseMoved(true), MouseCapture::Take);
  EXPECT_EQ(link.colour(), kRed);
  EXPECT_EQ(link.mouseMoved(true), MouseCapture::Keep);  // a move within changes nothing
  EXPECT_EQ(link.mouseMoved(false), MouseCapture::Release);
  EXPECT_EQ(link.colour(), kBlue);
  EXPECT_EQ(link.mouseMoved(false), MouseCapture::Keep);
}

// Opening the link while it is hovered leaves it hovered and red; only the state saved for after
// the hover becomes visited. A second hover keeps that saved state.
TEST(LinkState, AClickedLinkTurnsPurpleOnlyOnceTheMouseHasLeft) {
  LinkState link;
  link.mouseMoved(true);
  link.opened();
  EXPECT_EQ(link.linkState(), kLinkHovered);
  EXPECT_EQ(link.colour(), kRed);
  link.mouseMoved(false);
  EXPECT_EQ(link.colour(), kPurple);
  link.mouseMoved(true);
  EXPECT_EQ(link.savedState(), kLinkVisited);
  link.mouseMoved(false);
  EXPECT_EQ(link.colour(), kPurple);  // 1 → 2 → 1
}

// leaveHover ends the hover without a mouse move and returns Release only when there was a hover
// to end. Opening the link when it is not hovered marks it visited at once.
TEST(LinkState, OpenedFromTheMenuIsVisitedAtOnce) {
  LinkState link;
  link.mouseMoved(true);
  EXPECT_EQ(link.leaveHover(), MouseCapture::Release);  // the context menu takes the mouse
  EXPECT_EQ(link.colour(), kBlue);
  link.opened();
  EXPECT_EQ(link.linkState(), kLinkVisited);
  EXPECT_EQ(link.leaveHover(), MouseCapture::Keep);
}

// The text is joined to the folder with a backslash unless the folder already ends in one, and
// ".URL" is added.
TEST(ShortcutName, IsFolderBackslashLinkTextDotUrl) {
  EXPECT_EQ(shortcutFileName("C:\\users\\me\\Desktop", "Remote Control homepage"),
            "C:\\users\\me\\Desktop\\Remote Control homepage.URL");
  EXPECT_EQ(shortcutFileName("C:\\", "x"), "C:\\x.URL");
}

TEST(ShortcutName, RefusesTextsThatAreNoFileNameAndPathsTooLong) {
  for (const char* text : {"Email: me@example.com", "a/b", "a\\b", "what?", "x*", "\"q\"", "<>",
                           "a|b", "tab\there", ""}) {
    EXPECT_EQ(shortcutFileName("C:\\Desktop", text), std::nullopt) << text;
  }
  // The folder is 243 characters. With the backslash, 11 letters and ".URL", the path comes to 259
  // and is accepted; one letter more makes 260 and it is refused.
  const std::string folder = "C:\\" + std::string(240, 'f');
  EXPECT_TRUE(shortcutFileName(folder, std::string(259 - 4 - 244, 'n')));
  EXPECT_FALSE(shortcutFileName(folder, std::string(259 - 4 - 244 + 1, 'n')));
  EXPECT_EQ(shortcutFileName("", "x"), std::nullopt);
}

}  // namespace
}  // namespace farpad
