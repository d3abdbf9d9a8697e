// Version decoding, the version gate and the operations of the player-control component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PlayerMessages.h"
#include "tandemix/core/ConvertError.h"
#include "tandemix/core/WinAmp.h"

namespace {

// One recorded call: whether it was posted or sent, its message, and both parameters. All four are
// compared so that whole vectors of calls can be checked at once.
struct Call {
  bool posted;
  uint32_t message;
  uint32_t wParam;
  int32_t lParam;
  bool operator==(const Call& o) const {
    return posted == o.posted && message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};

// Lets gtest print a Call in a failed comparison as "post" or "send" followed by its numbers.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << (c.posted ? "post " : "send ") << c.message << " " << c.wParam << " " << c.lParam;
}

// A player window that answers the version query and records everything else.
class FakePlayer : public PlayerWindow {
 public:
  // present decides whether Find returns a window. versionWord answers the version query, and
  // answer is the reply to every other sent message.
  bool present = true;
  uint32_t versionWord = 0x16AF;
  int32_t answer = 0;
  // Counts calls to Find, so a test can check how often the component looks the window up.
  int finds = 0;
  std::vector<Call> calls;  // excluding version queries

  PlayerHandle Find() override {
    ++finds;
    return present ? 0x1234 : 0;
  }
  int32_t Send(PlayerHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override {
    EXPECT_EQ(window, 0x1234u);
    // kMsgPlayer with both parameters 0 is taken as the version query. It is counted and answered
    // with versionWord, but not recorded in calls.
    if (message == host::kMsgPlayer && wParam == 0 && lParam == 0) {
      ++versionQueries;
      return static_cast<int32_t>(versionWord);
    }
    calls.push_back({false, message, wParam, lParam});
    return answer;
  }
  void Post(PlayerHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override {
    EXPECT_EQ(window, 0x1234u);
    calls.push_back({true, message, wParam, lParam});
  }
  int versionQueries = 0;
};

// The first ten words have fixed names, such as 0x16A0 giving "v1.6b". The rest show how other
// words are spelt from their hex digits: 0x2004 gives "v2.04" and 0x1550 gives "v1.550".
TEST(DecodeVersion, KnownAndOtherAnswers) {
  const struct {
    uint32_t answer;
    const char* version;
  } cases[] = {
      {0x1551, "v1.55"}, {0x16A0, "v1.6b"}, {0x16AF, "v1.60"}, {0x16B0, "v1.61"},
      {0x16B1, "v1.62"}, {0x16B2, "v1.6B2"}, {0x16B3, "v1.64"}, {0x16B4, "v1.666"},
      {0x16B5, "v1.69"}, {0x2004, "v2.04"},  {0x1550, "v1.550"}, {0x1540, "v1.540"},
      {0, "v0.00"},      {0xA000, "vA.00"},  {0x2000, "v2.00"},  {0x12345, "v1.245"},
      {0x5, "v0.05"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeVersion(c.answer), c.version) << std::hex << c.answer;
  }
}

// A letter in the second hex digit, as in 0x1A00, throws EConvertError with a message naming that
// letter. 0xFFFFFFFF shows the same for a word wider than 16 bits.
TEST(DecodeVersion, LetterInSecondDigitIsAConversionError) {
  const struct {
    uint32_t answer;
    const char* message;
  } cases[] = {
      {0x1A00, "'A' is not a valid integer value"},
      {0x1F51, "'F' is not a valid integer value"},
      {0xFFFFFFFF, "'F' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    try {
      DecodeVersion(c.answer);
      // Reached only when DecodeVersion returned without throwing.
      ADD_FAILURE() << "no error for " << std::hex << c.answer;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Versions compare as text. "v1.540" sorts before "v1.55" and fails, while "v1.9" passes. The
// strict gate stops at "v2.0", and "vA.00" passes the lenient one because a letter sorts after the
// digits. "v0.00" and the empty string fail both.
TEST(VersionGate, ComparesAsText) {
  const struct {
    const char* version;
    bool strict;  // AllowNewer false
    bool lenient; // AllowNewer true
  } cases[] = {
      {"v1.540", false, false}, {"v1.55", true, true},  {"v1.550", true, true},
      {"v1.6b", true, true},    {"v1.666", true, true}, {"v1.9", true, true},
      {"v2.0", false, true},    {"v2.00", false, true}, {"v2.04", false, true},
      {"vA.00", false, true},   {"v0.00", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionPassesGate(c.version, false), c.strict) << c.version;
    EXPECT_EQ(VersionPassesGate(c.version, true), c.lenient) << c.version;
  }
}

// When the gate passes, QueryPlayer and SendCommand each return the player's answer and two calls
// are recorded. When it fails, both return -1 and nothing is sent.
TEST(WinAmp, GatedOperationsFollowTheVersionAndAllowNewer) {
  const struct {
    uint32_t word;
    bool allowNewer;
    bool passes;
  } cases[] = {
      {0x1540, false, false}, {0x1551, false, true}, {0x16A0, false, true},
      {0x16B4, false, true},  {0x2000, false, false}, {0x2004, false, false},
      {0xA000, false, false}, {0x2004, true, true},  {0xA000, true, true},
      {0, true, false},
  };
  for (const auto& c : cases) {
    FakePlayer player;
    player.versionWord = c.word;
    // Choosing 3 keeps an answered call apart from the -1 of a refusal.
    player.answer = 3;
    TWinAmp winAmp(player);
    winAmp.AllowNewer = c.allowNewer;
    EXPECT_EQ(winAmp.QueryPlayer(104, 0), c.passes ? 3 : -1) << std::hex << c.word;
    EXPECT_EQ(winAmp.SendCommand(40045), c.passes ? 3 : -1) << std::hex << c.word;
    EXPECT_EQ(player.calls.size(), c.passes ? 2u : 0u) << std::hex << c.word;
  }
}

// Without a window, every operation stops before even the version query, as versionQueries staying
// 0 shows.
TEST(WinAmp, NoWindowGivesEmptyVersionAndRefusals) {
  FakePlayer player;
  player.present = false;
  TWinAmp winAmp(player);
  EXPECT_EQ(winAmp.Handle(), 0u);
  EXPECT_EQ(winAmp.Version(), "");
  EXPECT_EQ(winAmp.Status(), waError);
  EXPECT_EQ(winAmp.Position(), -1);
  EXPECT_EQ(winAmp.Length(), -1);
  EXPECT_EQ(winAmp.ClearPlaylist(), -1);
  winAmp.SetPosition(0);
  winAmp.AddFile("a.mp3");
  winAmp.Play(bvNormal);
  EXPECT_TRUE(player.calls.empty());
  EXPECT_EQ(player.versionQueries, 0);
}

// Only the answers 0, 1 and 3 map to states; 2, -1 and 4 all give waError. Each call to Status
// sends exactly one query with lParam 104.
TEST(WinAmp, StatusMapsThePlayersAnswer) {
  const struct {
    int32_t answer;
    TWinAmpStatus status;
  } cases[] = {{0, waStopped}, {1, waPlaying}, {3, waPaused}, {2, waError}, {-1, waError}, {4, waError}};
  for (const auto& c : cases) {
    FakePlayer player;
    player.answer = c.answer;
    TWinAmp winAmp(player);
    EXPECT_EQ(winAmp.Status(), c.status) << c.answer;
    ASSERT_EQ(player.calls.size(), 1u);
    EXPECT_EQ(player.calls[0], (Call{false, 1024, 0, 104}));
  }
}

// Position, Length and ClearPlaylist each send one query and return the answer unchanged. Position
// and Length differ only in wParam, 0 against 1.
TEST(WinAmp, QueriesSendTheirIds) {
  FakePlayer player;
  player.answer = 42;
  TWinAmp winAmp(player);
  EXPECT_EQ(winAmp.Position(), 42);
  EXPECT_EQ(winAmp.Length(), 42);
  EXPECT_EQ(winAmp.ClearPlaylist(), 42);
  EXPECT_EQ(player.calls, (std::vector<Call>{{false, 1024, 0, 105}, {false, 1024, 1, 105},
                                             {false, 1024, 0, 101}}));
}

// Each operation sends a different command for each of the three variants. Variants 3 and -1 lie
// outside those and send nothing, so exactly three calls are recorded per operation.
TEST(WinAmp, ButtonVariantsSendTheirCommands) {
  const struct {
    void (TWinAmp::*op)(TButtonVariant);
    uint32_t normal, second, third;
  } cases[] = {
      {&TWinAmp::Play, 40045, 40155, 40145},
      {&TWinAmp::Pause, 40046, 40156, 40146},
      {&TWinAmp::Stop, 40047, 40157, 40147},
  };
  for (const auto& c : cases) {
    FakePlayer player;
    TWinAmp winAmp(player);
    (winAmp.*c.op)(bvNormal);
    (winAmp.*c.op)(bvSecond);
    (winAmp.*c.op)(bvThird);
    (winAmp.*c.op)(static_cast<TButtonVariant>(3));
    (winAmp.*c.op)(static_cast<TButtonVariant>(-1));
    EXPECT_EQ(player.calls, (std::vector<Call>{{false, 273, c.normal, 0},
                                               {false, 273, c.second, 0},
                                               {false, 273, c.third, 0}}));
  }
}

// Words below version 1.6 (0x1551, 0x1550) send nothing. From 0x16A0 on, the position goes out as
// wParam: 1500 here.
TEST(WinAmp, SeekOnlyFromVersion16) {
  const struct {
    uint32_t word;
    bool seeks;
  } cases[] = {{0x1551, false}, {0x1550, false}, {0x16A0, true}, {0x16AF, true}, {0x16B4, true}};
  for (const auto& c : cases) {
    FakePlayer player;
    player.versionWord = c.word;
    TWinAmp winAmp(player);
    winAmp.SetPosition(1500);
    if (c.seeks) {
      EXPECT_EQ(player.calls, (std::vector<Call>{{false, 1024, 1500, 106}})) << std::hex << c.word;
    } else {
      EXPECT_TRUE(player.calls.empty()) << std::hex << c.word;
    }
  }
}

// Files are posted, not sent, one post per byte with each byte unsigned (0xE9 is 233), and then a
// 0. An empty path posts only the 0.
TEST(WinAmp, AddFilePostsEveryByteUnsignedThenZero) {
  FakePlayer player;
  player.versionWord = 0x2004;  // too new for commands, still takes files
  TWinAmp winAmp(player);
  winAmp.AddFile(std::string("a.mp3"));
  winAmp.AddFile(std::string("\xE9"));
  winAmp.AddFile(std::string());
  const std::vector<Call> expected = {
      {true, 1024, 97, 100},  {true, 1024, 46, 100}, {true, 1024, 109, 100},
      {true, 1024, 112, 100}, {true, 1024, 51, 100}, {true, 1024, 0, 100},
      {true, 1024, 233, 100}, {true, 1024, 0, 100},  {true, 1024, 0, 100},
  };
  EXPECT_EQ(player.calls, expected);
  // No version query is made, because AddFile is not gated. The 3 + 9 below is one look-up for
  // each of the three paths plus one for each of the nine posts.
  EXPECT_EQ(player.versionQueries, 0);
  // One look-up before the path and one for each post.
  EXPECT_EQ(player.finds, 3 + 9);
}

// 0x1C00 has a letter in its second digit, so decoding throws. Play lets the exception out before
// sending anything, and Version throws as well.
TEST(WinAmp, ConversionErrorAbandonsTheOperation) {
  FakePlayer player;
  player.versionWord = 0x1C00;
  TWinAmp winAmp(player);
  EXPECT_THROW(winAmp.Play(bvNormal), EConvertError);
  EXPECT_THROW(winAmp.Version(), EConvertError);
  EXPECT_TRUE(player.calls.empty());
}

}  // namespace
