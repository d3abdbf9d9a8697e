// Discovery's pure parts: the datagrams, the announced name, subnets, the answer limit, the
// server's choice of what to answer and the finder's list.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tandemix/core/DiscoveryMessage.h"
#include "tandemix/core/DiscoveryName.h"
#include "tandemix/core/DiscoveryResponder.h"
#include "tandemix/core/FoundServers.h"
#include "tandemix/core/Ipv4Subnets.h"

namespace {

// Views the string's own bytes without copying, so the pointer is only good while that string
// lives; each caller passes it and its size() in the same call.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Packs four octets with the first as the most significant byte, e.g. Ip(10, 250, 0, 61) is
// 0x0AFA003D; each part must be 0 to 255 or it spills into its neighbour.
constexpr uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d) {
  return (a << 24) | (b << 16) | (c << 8) | d;
}

// Passes size() along, so embedded NULs and trailing bytes reach the decoder as part of the
// datagram.
std::optional<uint32_t> Query(const std::string& s) { return DecodeDiscoveryQuery(Bytes(s), s.size()); }
std::optional<DiscoveryAnswer> Answer(const std::string& s) {
  return DecodeDiscoveryAnswer(Bytes(s), s.size());
}

// Goes through the real encoder so a test can start from valid bytes and then damage single
// fields.
std::string AnswerBytes(uint32_t nonce, uint16_t port, uint16_t members, const std::string& name) {
  DiscoveryAnswer a;
  a.nonce = nonce;
  a.port = port;
  a.members = members;
  a.name = name;
  return EncodeDiscoveryAnswer(a);
}

// A double-byte code page in the manner of Shift-JIS: these first bytes start two-byte characters.
size_t DoubleByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1; }
// Sizes by lead byte only: 0xF0 and up give 4, 0xE0 give 3, 0xC0 give 2; continuation bytes (0x80
// to 0xBF) count as 1.
size_t Utf8(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }
// A code page where no byte starts a longer character, so a cut may fall after any byte.
size_t SingleByte(unsigned char) { return 1; }

// Expects nine bytes: four magic letters, version 1, then the nonce most significant byte first;
// the second line checks that decoding undoes encoding.
TEST(DiscoveryMessage, QueryIsMagicVersionAndNonceInNetworkOrder) {
  EXPECT_EQ(EncodeDiscoveryQuery(0x01020304), std::string("TMXQ\x01\x01\x02\x03\x04", 9));
  EXPECT_EQ(Query(EncodeDiscoveryQuery(0xFEDCBA98)), 0xFEDCBA98u);
}

// Every proper prefix of a good query must be refused, from the empty string up to eight bytes.
TEST(DiscoveryMessage, AnyQueryButAWholeVersion1OneIsRefused) {
  const std::string good = EncodeDiscoveryQuery(7);
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(Query(good.substr(0, size))) << "truncated to " << size;
  }
  // One extra NUL, the answer's magic, lower-case magic and versions 0 and 2, each with an
  // otherwise valid body.
  std::vector<std::string> bad = {good + '\0', std::string("TMXA\x01\0\0\0\x07", 9),
                                  std::string("tmxq\x01\0\0\0\x07", 9),
                                  std::string("TMXQ\x00\0\0\0\x07", 9),
                                  std::string("TMXQ\x02\0\0\0\x07", 9)};
  // XOR with 0x20 swaps an ASCII letter's case ('T' 0x54 becomes 't' 0x74), so the magic must
  // match exactly, byte by byte.
  for (size_t i = 0; i < 4; ++i) {
    std::string flipped = good;
    flipped[i] = static_cast<char>(flipped[i] ^ 0x20);
    bad.push_back(flipped);
  }
  for (const std::string& datagram : bad) EXPECT_FALSE(Query(datagram)) << testing::PrintToString(datagram);
}

// Layout traced for "DEN": 4 magic + 1 version + 4 nonce + 2 port (4096 is 0x1000) + 2 members + 1
// name length (3) + 3 name bytes = 17.
TEST(DiscoveryMessage, AnswerFieldsInOrderWithTheNameLast) {
  EXPECT_EQ(AnswerBytes(0x0A0B0C0D, 4096, 3, "DEN"),
            std::string("TMXA\x01\x0A\x0B\x0C\x0D\x10\x00\x00\x03\x03" "DEN", 17));
  // Every numeric field at its maximum and a 63-byte name must survive the round trip.
  const auto a = Answer(AnswerBytes(0xFFFFFFFF, 65535, 65535, std::string(63, 'n')));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->nonce, 0xFFFFFFFFu);
  EXPECT_EQ(a->port, 65535);
  EXPECT_EQ(a->members, 65535);
  EXPECT_EQ(a->name, std::string(63, 'n'));
  // A zero-length name is a valid answer, not a truncated one.
  const auto empty = Answer(AnswerBytes(1, 1, 0, ""));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->name, "");
}

// With a 63-byte name the answer is 14 + 63 = 77 bytes, well within the 9-byte query plus 96.
TEST(DiscoveryMessage, TheLongestAnswerIsAtMost96BytesLongerThanTheQuery) {
  EXPECT_LE(AnswerBytes(1, 2, 3, std::string(63, 'x')).size(), EncodeDiscoveryQuery(1).size() + 96);
}

// Offset 13 is the name-length byte and offset 4 the version, as the layout test shows; the cases
// below damage these.
TEST(DiscoveryMessage, TruncatedLengthenedOrForeignAnswersAreRefused) {
  const std::string good = AnswerBytes(5, 4096, 2, "KITCHEN");
  ASSERT_TRUE(Answer(good));
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(Answer(good.substr(0, size))) << "truncated to " << size;
  }
  // Length 0x40 (64) is one past the 63-byte limit, and 64 bytes follow, so only the limit can
  // reject it.
  std::string longName = good.substr(0, 13) + '\x40' + std::string(64, 'x');
  std::string lengthBeyond = good;
  // The good answer is 21 bytes, so this writes 8 into a length whose name has 7 bytes.
  lengthBeyond[13] = static_cast<char>(good.size() - 13);  // claims more than is there
  std::string version2 = good;
  version2[4] = 2;
  // The last three keep the length at 7 and only put a line feed, a NUL or DEL inside the name.
  const std::string cases[] = {
      good + 'x',
      longName,
      lengthBeyond,
      version2,
      EncodeDiscoveryQuery(5),
      "TMXQ" + good.substr(4),
      good.substr(0, 14) + std::string("KIT\nHEN", 7),
      good.substr(0, 14) + std::string("KIT\0HEN", 7),
      good.substr(0, 14) + std::string("KIT\x7FHEN", 7),
  };
  for (const std::string& datagram : cases) {
    EXPECT_FALSE(Answer(datagram)) << testing::PrintToString(datagram);
  }
}

// Worked cuts: 61 + 2 fits exactly at 63; 62 + 2 would reach 64, so the whole character goes; in a
// single-byte page the same bytes give 62 + 0x93; 40 pairs (80 bytes) keep 31 pairs (62), since 32
// would be 64; a trailing lead byte with no second byte is dropped; control characters are
// removed, and a lead byte followed by one goes with it.
TEST(DiscoveryName, CutsAt63BytesBetweenCharactersOfTheCodePage) {
  const std::string a61(61, 'a'), a62(62, 'a'), a63(63, 'a');
  const std::string kanji = "\x93\xFA";  // one double-byte character
  const struct {
    const char* what;
    std::string name;
    size_t (*size)(unsigned char);
    std::string sent;
  } cases[] = {
      {"short", "LIVING-ROOM", DoubleByte, "LIVING-ROOM"},
      {"long single-byte", std::string(70, 'b'), SingleByte, std::string(63, 'b')},
      {"double-byte character fits", a61 + kanji + "z", DoubleByte, a61 + kanji},
      {"double-byte character would straddle", a62 + kanji, DoubleByte, a62},
      {"same bytes in a single-byte code page", a62 + kanji, SingleByte, a62 + "\x93"},
      {"all double-byte", [] { std::string s; for (int i = 0; i < 40; ++i) s += "\x93\xFA"; return s; }(),
       DoubleByte, [] { std::string s; for (int i = 0; i < 31; ++i) s += "\x93\xFA"; return s; }()},
      {"lead byte without its second byte", "PC\x93", DoubleByte, "PC"},
      {"UTF-8 two-byte character would straddle", a62 + "\xC3\xA9", Utf8, a62},
      {"UTF-8 three-byte character fits", std::string(60, 'a') + "\xE2\x82\xAC", Utf8,
       std::string(60, 'a') + "\xE2\x82\xAC"},
      {"control characters go", std::string("PC\r\n\tONE\x7F", 9), SingleByte, "PCONE"},
      {"lead byte before a control character", std::string("A\x93\nB", 4), DoubleByte, "AB"},
      {"exactly 63", a63, DoubleByte, a63},
  };
  // Besides the exact text, every result must stay within the limit and pass IsSendableName.
  for (const auto& c : cases) {
    const std::string sent = DiscoveryName(c.name, c.size);
    EXPECT_EQ(sent, c.sent) << c.what;
    EXPECT_LE(sent.size(), kDiscoveryNameLimit) << c.what;
    EXPECT_TRUE(IsSendableName(sent)) << c.what;
  }
}

// Entries whose address or mask is 0, and the one marked false, must make nothing answerable.
TEST(Ipv4Subnets, AnswerableSourcesAreHostsOfTheOwnSubnets) {
  const std::vector<Ipv4Subnet> subnets = LocalSubnets({
      {Ip(10, 250, 0, 61), Ip(255, 255, 255, 0)},
      {Ip(127, 0, 0, 1), Ip(255, 0, 0, 0), true, true},
      {Ip(192, 168, 7, 8), Ip(255, 255, 255, 255)},
      {Ip(172, 16, 0, 0), Ip(255, 255, 255, 254)},
      {Ip(10, 99, 0, 1), Ip(255, 255, 255, 0), false},  // down
      {Ip(1, 2, 3, 4), 0},                               // a mask that takes in everything
      {0, Ip(255, 0, 0, 0)},
  });
  const struct {
    uint32_t source;
    bool answered;
  } cases[] = {
      {Ip(10, 250, 0, 63), true},     {Ip(10, 250, 0, 61), true},
      {Ip(10, 250, 0, 1), true},      {Ip(10, 250, 0, 254), true},
      {Ip(10, 250, 0, 0), false},     {Ip(10, 250, 0, 255), false},
      {Ip(10, 250, 1, 5), false},     {Ip(10, 99, 0, 9), false},
      {Ip(1, 2, 3, 5), false},        {Ip(127, 0, 0, 1), true},
      {Ip(192, 168, 7, 8), true},     {Ip(192, 168, 7, 9), false},
      {Ip(172, 16, 0, 0), true},      {Ip(172, 16, 0, 1), true},
      {0, false},                     {Ip(224, 0, 0, 1), false},
      {Ip(239, 255, 255, 250), false}, {Ip(255, 255, 255, 255), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAnswerableSource(c.source, subnets), c.answered) << DottedQuad(c.source);
  }
  // With no subnets every source is refused.
  EXPECT_FALSE(IsAnswerableSource(Ip(10, 250, 0, 63), {}));
}

TEST(Ipv4Subnets, BroadcastTargetsAreEachSubnetsOwnOnce) {
  const std::vector<uint32_t> targets = BroadcastTargets({
      {Ip(127, 0, 0, 1), Ip(255, 0, 0, 0), true, true},
      {Ip(10, 250, 0, 63), Ip(255, 255, 255, 0)},
      {Ip(192, 168, 1, 20), Ip(255, 255, 240, 0)},
      {Ip(10, 250, 0, 64), Ip(255, 255, 255, 0)},  // a second address on the same subnet
      {Ip(10, 1, 1, 1), Ip(255, 255, 255, 255)},   // no hosts to ask
      {Ip(10, 2, 2, 2), Ip(255, 255, 255, 254)},
      {Ip(10, 3, 3, 3), Ip(255, 255, 0, 0), false},
  });
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(DottedQuad(targets[0]), "10.250.0.255");
  EXPECT_EQ(DottedQuad(targets[1]), "192.168.15.255");
}

// The last start makes start + 1001 wrap past zero, so the limiter must compare times with
// unsigned differences.
TEST(AnswerLimiter, TwentyAtOnceThenMoreOnlyAsTheEarlierOnesTurnMoreThanASecondOld) {
  const uint32_t starts[] = {0, 5000, 0xFFFFFE00u};  // the last one runs across the wrap-around
  for (const uint32_t start : starts) {
    AnswerLimiter limiter;
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(limiter.Take(start)) << start;
    EXPECT_FALSE(limiter.Take(start)) << start;
    EXPECT_FALSE(limiter.Take(start + 999)) << start;
    // A reading 1000 ms on may be only 999.001 ms later: the whole millisecond more counts.
    EXPECT_FALSE(limiter.Take(start + 1000)) << start;
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(limiter.Take(start + 1001)) << start;
    EXPECT_FALSE(limiter.Take(start + 1001)) << start;
    EXPECT_FALSE(limiter.Take(start + 2001)) << start;
    EXPECT_TRUE(limiter.Take(start + 2002)) << start;
  }
}

// Sent moves the latest answer's time later, so the one taken at 0 now counts from 300 and frees
// only at 1301.
TEST(AnswerLimiter, ASecondCountsFromWhenAnAnswerWentOut) {
  AnswerLimiter limiter;
  ASSERT_TRUE(limiter.Take(0));
  limiter.Sent(300);  // held up after the decision
  for (int i = 1; i < 20; ++i) ASSERT_TRUE(limiter.Take(300));
  EXPECT_FALSE(limiter.Take(1000));
  EXPECT_FALSE(limiter.Take(1300));
  EXPECT_TRUE(limiter.Take(1301));

  // A Sent reading earlier than the Take must not pull the answer's time back.
  AnswerLimiter late;
  ASSERT_TRUE(late.Take(1000));
  late.Sent(900);  // a reading older than the decision changes nothing
  for (int i = 1; i < 20; ++i) ASSERT_TRUE(late.Take(1000));
  EXPECT_FALSE(late.Take(1900));
  EXPECT_TRUE(late.Take(2001));

  AnswerLimiter unused;
  unused.Sent(5);  // nothing taken yet: nothing to move
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(unused.Take(0));
}

// Seed 25 makes each run the same; odd rounds step 0 to 2 ms and even rounds 0 to 119 ms, starting
// near the wrap, and one answer in four is held up to 199 ms before Sent.
TEST(AnswerLimiter, NoSecondEverHoldsMoreThanTwentyAnswers) {
  std::mt19937 random(25);
  for (int round = 0; round < 50; ++round) {
    AnswerLimiter limiter;
    std::vector<uint32_t> answered;  // when each answer went out
    uint32_t now = 0xFFFFF000u + static_cast<uint32_t>(random() % 8192);
    for (int i = 0; i < 2000; ++i) {
      now += static_cast<uint32_t>(random() % (round % 2 ? 3 : 120));
      if (!limiter.Take(now)) continue;
      now += static_cast<uint32_t>(random() % 4 == 0 ? random() % 200 : 0);  // held up
      limiter.Sent(now);
      answered.push_back(now);
    }
    // At least twenty answers are needed for the window check below to run at all.
    ASSERT_GE(answered.size(), 20u);
    for (size_t i = 20; i < answered.size(); ++i) {
      // Any 21 consecutive answers must span more than 1000 ms; the unsigned subtraction stays
      // right across the wrap.
      ASSERT_GT(answered[i] - answered[i - 20], 1000u) << "round " << round << ", answer " << i;
    }
  }
}

class Responder : public ::testing::Test {
 protected:
  Responder() {
    responder.SetSubnets(LocalSubnets({{Ip(10, 250, 0, 61), Ip(255, 255, 255, 0)}}));
    facts.port = 4096;
    facts.members = 3;
    facts.name = "DEN";
  }
  std::optional<std::string> Respond(const std::string& datagram, uint32_t source = Ip(10, 250, 0, 63),
                                     uint16_t port = 50000, uint32_t now = 1000) {
    return responder.Respond(Bytes(datagram), datagram.size(), source, port, now, facts);
  }
  DiscoveryResponder responder;
  DiscoveryResponder::Facts facts;
};

TEST_F(Responder, AnswersAQueryFromTheSubnetWithTheServersFacts) {
  const auto sent = Respond(EncodeDiscoveryQuery(0xC0FFEE));
  ASSERT_TRUE(sent);
  const auto answer = Answer(*sent);
  ASSERT_TRUE(answer);
  // The answer echoes the query's nonce; the rest comes from the facts.
  EXPECT_EQ(answer->nonce, 0xC0FFEEu);
  EXPECT_EQ(answer->port, 4096);
  EXPECT_EQ(answer->members, 3);
  EXPECT_EQ(answer->name, "DEN");
}

TEST_F(Responder, IgnoresWhatIsNotAQueryFromAHostOfTheSubnet) {
  const std::string query = EncodeDiscoveryQuery(1);
  // Each case breaks one thing: the datagram, the source address or the source port.
  const struct {
    const char* what;
    std::string datagram;
    uint32_t source;
    uint16_t port;
  } cases[] = {
      {"truncated", query.substr(0, 8), Ip(10, 250, 0, 63), 50000},
      {"empty", "", Ip(10, 250, 0, 63), 50000},
      {"an answer", AnswerBytes(1, 4096, 1, "X"), Ip(10, 250, 0, 63), 50000},
      {"another subnet", query, Ip(10, 99, 0, 9), 50000},
      {"the subnet's broadcast address", query, Ip(10, 250, 0, 255), 50000},
      {"the subnet's own address", query, Ip(10, 250, 0, 0), 50000},
      {"port 0", query, Ip(10, 250, 0, 63), 0},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Respond(c.datagram, c.source, c.port)) << c.what;
  }
  // Before SetSubnets a responder answers nothing.
  DiscoveryResponder withoutSubnets;
  EXPECT_FALSE(withoutSubnets.Respond(Bytes(query), query.size(), Ip(10, 250, 0, 63), 50000, 0, facts));
}

TEST_F(Responder, AThousandQueriesInASecondGetTwentyAnswersAndJunkSpendsNone) {
  for (int i = 0; i < 1000; ++i) {
    // A truncated query and queries from another subnet, across 1000 to 1999, must not use up the
    // limit.
    EXPECT_FALSE(Respond("TMXQ\x01\x00", Ip(10, 250, 0, 63), 50000, 1000 + i));
    EXPECT_FALSE(Respond(EncodeDiscoveryQuery(i), Ip(10, 99, 0, 9), 50000, 1000 + i));
  }
  int answers = 0;
  for (int i = 0; i < 1000; ++i) {
    if (Respond(EncodeDiscoveryQuery(i), Ip(10, 250, 0, 63), 50000, 3000 + i)) ++answers;
  }
  // Answers go at 3000 to 3019; by 3999 only 999 ms have passed, so none frees and the count stays
  // twenty.
  EXPECT_EQ(answers, 20);
  // 4001 - 3000 = 1001 frees the first answer's place.
  EXPECT_TRUE(Respond(EncodeDiscoveryQuery(1), Ip(10, 250, 0, 63), 50000, 4001));
}

// Expected order puts names equal but for case together, ordered by address and then by port; the
// empty name comes first.
TEST(FoundServers, KeepsAnswersToItsOwnQueryOncePerAddressAndPortSortedByName) {
  FoundServers found(77);
  const struct {
    std::string datagram;
    uint32_t source;
    bool taken;
  } arrivals[] = {
      {AnswerBytes(77, 4096, 1, "living-room"), Ip(10, 0, 0, 5), true},
      {AnswerBytes(77, 4096, 2, "Den"), Ip(10, 0, 0, 9), true},
      {AnswerBytes(78, 4096, 1, "AN OLD SEARCH"), Ip(10, 0, 0, 6), false},
      {EncodeDiscoveryQuery(77), Ip(10, 0, 0, 7), false},
      {AnswerBytes(77, 4096, 1, "TRUNCATED").substr(0, 16), Ip(10, 0, 0, 8), false},
      {AnswerBytes(77, 4096, 4, "Den"), Ip(10, 0, 0, 9), true},  // again: replaces the first
      {AnswerBytes(77, 3000, 1, "den"), Ip(10, 0, 0, 9), true},  // another port of that address
      {AnswerBytes(77, 4096, 1, "Den"), Ip(10, 0, 0, 2), true},
      {AnswerBytes(77, 4096, 0, ""), Ip(10, 0, 0, 3), true},
  };
  for (const auto& a : arrivals) {
    // Only answers carrying the finder's nonce 77 are taken; a second answer from the same address
    // and port replaces the first (members 4).
    EXPECT_EQ(found.Add(Bytes(a.datagram), a.datagram.size(), a.source), a.taken)
        << testing::PrintToString(a.datagram);
  }
  const std::vector<FoundServer> list = found.ByName();
  const struct {
    const char* name;
    uint32_t address;
    uint16_t port, members;
  } expected[] = {
      {"", Ip(10, 0, 0, 3), 4096, 0},
      {"Den", Ip(10, 0, 0, 2), 4096, 1},
      {"den", Ip(10, 0, 0, 9), 3000, 1},
      {"Den", Ip(10, 0, 0, 9), 4096, 4},
      {"living-room", Ip(10, 0, 0, 5), 4096, 1},
  };
  ASSERT_EQ(list.size(), std::size(expected));
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].name, expected[i].name) << i;
    EXPECT_EQ(list[i].address, expected[i].address) << i;
    EXPECT_EQ(list[i].port, expected[i].port) << i;
    EXPECT_EQ(list[i].members, expected[i].members) << i;
  }
}

TEST(FoundServers, AFloodOfAnswersIsBounded) {
  FoundServers found(1);
  for (uint32_t i = 0; i < 1000; ++i) {
    const std::string a = AnswerBytes(1, static_cast<uint16_t>(i), 1, "X");
    found.Add(Bytes(a), a.size(), Ip(10, 0, 0, 1));
  }
  // A thousand distinct ports from one address must stop at kLimit entries.
  EXPECT_EQ(found.ByName().size(), FoundServers::kLimit);
}

// The most significant byte is written first.
TEST(Ipv4Subnets, DottedQuadWritesEachByte) {
  EXPECT_EQ(DottedQuad(Ip(10, 250, 0, 61)), "10.250.0.61");
  EXPECT_EQ(DottedQuad(0), "0.0.0.0");
  EXPECT_EQ(DottedQuad(0xFFFFFFFFu), "255.255.255.255");
}

}  // namespace
