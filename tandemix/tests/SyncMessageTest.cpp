// Building and splitting sync messages, the sound payload and its conversion errors.
#include <gtest/gtest.h>

#include <string>

#include "tandemix/core/ConvertError.h"
#include "tandemix/core/SyncMessage.h"

namespace {

// The EConvertError text a call raised, or "no error".
template <typename F>
std::string ConversionError(F call) {
  // Only EConvertError is caught, so any other exception escapes and fails the test.
  try {
    call();
  } catch (const EConvertError& e) {
    return e.what();
  }
  return "no error";
}

// A message is the code digit followed directly by the payload, with no separator or terminator.
// The sound payload is volume, ':', balance and ';', so BuildSoundMessage(35, 150) gives
// "735:150;".
TEST(SyncMessage, BuildsCodeThenPayloadWithNothingAdded) {
  EXPECT_EQ(BuildSyncMessage(kSyncSynchronize), "4");
  EXPECT_EQ(BuildSyncMessage(kSyncSelectMusic, "\\\\PC\\music\\a b.mp3"), "6\\\\PC\\music\\a b.mp3");
  EXPECT_EQ(BuildStatusReport(kReportMusicSelected), "1Music Selected");
  EXPECT_EQ(BuildChatMessage("10.0.0.2", "hello"), "010.0.0.2: hello");
  EXPECT_EQ(BuildSoundMessage(0, 100), "70:100;");
  EXPECT_EQ(BuildSoundMessage(35, 150), "735:150;");
  EXPECT_EQ(BuildSoundMessage(100, 0), "7100:0;");
}

// Only the first character is the code; everything after it is the payload byte for byte,
// including NUL and bytes above 0x7F.
TEST(SyncMessage, SplitsWhatOneReadDeliveredIntoCodeAndPayload) {
  const struct {
    std::string text;
    int code;
    std::string payload;
  } cases[] = {
      {"3", 3, ""},
      {"34", 3, "4"},  // two commands in one read: the second is the first one's payload
      {"730:100;750:100;", 7, "30:100;750:100;"},
      {"010.0.0.2: hello", 0, "10.0.0.2: hello"},
      {"1Synchronized", 1, "Synchronized"},
      {"9", 9, ""},
      {"2x", 2, "x"},
      {std::string("0a\0b", 4), 0, std::string("a\0b", 3)},
      {"6c:\\\xE9t\xE9.mp3", 6, "c:\\\xE9t\xE9.mp3"},
  };
  for (const auto& c : cases) {
    const SyncMessage message = SplitSyncMessage(c.text);
    EXPECT_EQ(message.code, c.code) << c.text;
    EXPECT_EQ(message.payload, c.payload) << c.text;
  }
}

// Only the first character is named in the error, even when more follow ("x34" names 'x'). An
// empty read names the empty string.
TEST(SyncMessage, ReadNotStartingWithADigitIsAConversionErrorNamingTheCharacter) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "'' is not a valid integer value"},
      {"x", "'x' is not a valid integer value"},
      {"x34", "'x' is not a valid integer value"},
      {" 3", "' ' is not a valid integer value"},
      {"-3", "'-' is not a valid integer value"},
      {"+3", "'+' is not a valid integer value"},
      {"\xFF", "'\xFF' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConversionError([&] { SplitSyncMessage(c.text); }), c.error) << c.text;
  }
}

// The volume is the text before the first ':', and the balance is the text from there to the next
// ';', ignoring what follows. Each is read as a 32-bit integer and cut to 16 bits, so 65537 gives
// 1 and -1 gives 65535. Leading zeros and '+' are accepted.
TEST(SoundPayload, TakesTheFirstColonThenTheFirstSemicolonAndKeeps16Bits) {
  const struct {
    std::string payload;
    uint16_t volume;
    uint16_t balance;
  } cases[] = {
      {"35:150;", 35, 150},
      {"35:150;extra", 35, 150},
      {"30:100;750:100;", 30, 100},
      {"0:0;", 0, 0},
      {"100:200;", 100, 200},
      {"65536:65537;", 0, 1},
      {"-1:+7;", 65535, 7},
      {"007:0200;", 7, 200},
      {"1:2;3:4", 1, 2},
      {"2147483647:-2147483648;", 65535, 0},
  };
  for (const auto& c : cases) {
    const SoundPositions positions = ParseSoundPayload(c.payload);
    EXPECT_EQ(positions.volume, c.volume) << c.payload;
    EXPECT_EQ(positions.balance, c.balance) << c.payload;
  }
}

// A missing ':' or ';' reports an empty part. Parts are not trimmed, hex is not accepted, and
// values outside the signed 32-bit range fail rather than wrap.
TEST(SoundPayload, MissingSeparatorOrNonIntegerPartIsAConversionError) {
  const struct {
    std::string payload;
    std::string error;
  } cases[] = {
      {"", "'' is not a valid integer value"},
      {"abc", "'' is not a valid integer value"},
      {":;", "'' is not a valid integer value"},
      {"30:100", "'' is not a valid integer value"},  // no ";"
      {"30;100:", "'30;100' is not a valid integer value"},
      {"30100;", "'' is not a valid integer value"},  // no ":"
      {"a:100;", "'a' is not a valid integer value"},
      {"30:b;", "'b' is not a valid integer value"},
      {" 30:100;", "' 30' is not a valid integer value"},
      {"30 :100;", "'30 ' is not a valid integer value"},
      {"-:100;", "'-' is not a valid integer value"},
      {"0x1F:100;", "'0x1F' is not a valid integer value"},
      {"2147483648:100;", "'2147483648' is not a valid integer value"},
      {"30:-2147483649;", "'-2147483649' is not a valid integer value"},
      {"99999999999999999999999:1;", "'99999999999999999999999' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConversionError([&] { ParseSoundPayload(c.payload); }), c.error) << c.payload;
  }
}

}  // namespace
