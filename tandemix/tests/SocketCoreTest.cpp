// The socket layer's portable parts: error texts, the write queue and the connect rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tandemix/core/PortText.h"
#include "tandemix/core/SendQueue.h"
#include "tandemix/core/SocketErrorText.h"
#include "tandemix/core/SocketState.h"

namespace {

// Each listed error number must give exactly its text. The number streamed after the check names
// the failing row.
TEST(SocketErrorText, DescribesTheNumbersOfTheTable) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {10004, "Interrupted system call"}, {10035, "Operation would block"},
      {10048, "Address already in use"},  {10053, "Software caused connection abort"},
      {10054, "Connection reset by peer"}, {10060, "Connection timed out"},
      {10061, "Connection refused"},      {10093, "Winsock not initialized"},
      {11001, "Host not found"},          {11004, "Valid name, no data record of requested type"},
  };
  for (const auto& c : cases) EXPECT_EQ(SocketErrorText(c.error), c.text) << c.error;
}

// Zero, a negative number, the largest int and the neighbours of listed numbers (10003, 10005,
// 11000, 11005) all give "Unknown error", so the lookup matches single numbers, not ranges.
TEST(SocketErrorText, OtherNumbersAreUnknown) {
  for (int error : {0, -1, 10003, 10005, 10100, 11000, 11005, 2147483647}) {
    EXPECT_EQ(SocketErrorText(error), "Unknown error") << error;
  }
}

// A connection that takes at most `accepts[i]` bytes on the i-th call (-1: would block,
// -2: fails), and everything once the script runs out.
struct ScriptedConnection {
  // Indexed by call number, so each entry is used up by one call, whether that call took bytes,
  // blocked or failed.
  std::vector<int> accepts;
  size_t call = 0;
  std::string received;
  // The size offered on each call. It is recorded before the script is read, so blocked and failed
  // offers are counted too.
  std::vector<size_t> offered;

  // Past the end of the script it takes the whole offer. A failure reports 10054, which the queue
  // must hand back unchanged.
  SendAnswer operator()(const char* data, size_t size) {
    offered.push_back(size);
    const int script = call < accepts.size() ? accepts[call] : static_cast<int>(size);
    ++call;
    if (script == -1) return {SendAnswer::kWouldBlock, 0, 0};
    if (script == -2) return {SendAnswer::kFailed, 0, 10054};
    // A script value larger than the offer takes just the offer: 700 against a 300-byte offer
    // takes 300.
    const size_t taken = std::min(size, static_cast<size_t>(script));
    received.append(data, taken);
    return {SendAnswer::kTaken, taken, 0};
  }
};

// Multiplication binds before %, so byte i is seed + (7i mod 251), wrapped into a char. With a
// period of 251 the pattern never lines up with piece boundaries, so a dropped, repeated or
// reordered piece shows.
std::string Pattern(size_t size, char seed) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + i * 7 % 251);
  return text;
}

// With every offer taken in full, one Flush empties the queue: 4000 bytes go as 1460 + 1460 +
// 1080.
TEST(SendQueue, SendsInPiecesOfAtMost1460) {
  SendQueue queue;
  const std::string bytes = Pattern(4000, 'a');
  ASSERT_TRUE(queue.Append(bytes));
  ScriptedConnection connection;
  const FlushResult result = queue.Flush(std::ref(connection));
  EXPECT_EQ(result.kind, FlushResult::kEmpty);
  EXPECT_EQ(connection.received, bytes);
  EXPECT_EQ(connection.offered, (std::vector<size_t>{1460, 1460, 1080}));
  EXPECT_TRUE(queue.Empty());
}

TEST(SendQueue, KeepsEveryByteInOrderAcrossPartialSendsAndWouldBlock) {
  const struct {
    std::vector<int> accepts;
  } cases[] = {
      {{-1}},
      {{0}},
      {{1, -1, 1459, -1, 1460, 3, -1}},
      {{700, 700, -1, -1, 1, 1, 1, -1}},
  };
  // The second block is appended right after the first Flush, whatever that sent: with {-1}
  // nothing is out yet. The cap of 100 rounds only stops a queue that never empties.
  for (const auto& c : cases) {
    SendQueue queue;
    const std::string first = Pattern(3000, 'x');
    const std::string second = Pattern(2000, 'q');
    ASSERT_TRUE(queue.Append(first));
    ScriptedConnection connection;
    connection.accepts = c.accepts;
    std::string expected = first + second;
    bool appended = false;
    // Flush until everything is out, appending more while the first part is still owed.
    for (int rounds = 0; rounds < 100 && (!queue.Empty() || !appended); ++rounds) {
      const FlushResult result = queue.Flush(std::ref(connection));
      // No script holds -2, so any failure here comes from the queue itself.
      ASSERT_NE(result.kind, FlushResult::kFailed);
      if (!appended) {
        ASSERT_TRUE(queue.Append(second));
        appended = true;
      }
    }
    EXPECT_TRUE(queue.Empty());
    // Bytes appended in the middle of a send come after all of the first block, however the first
    // block was split.
    EXPECT_EQ(connection.received, expected);
    for (size_t size : connection.offered) EXPECT_LE(size, kSocketBufferSize);
  }
}

// The first call takes 100 bytes and the second fails. Flush stops there, returns the script's
// error and keeps the other 1900 bytes.
TEST(SendQueue, FailureKeepsTheUnsentBytesAndGivesTheError) {
  SendQueue queue;
  ASSERT_TRUE(queue.Append(Pattern(2000, 'm')));
  ScriptedConnection connection;
  connection.accepts = {100, -2};
  const FlushResult result = queue.Flush(std::ref(connection));
  EXPECT_EQ(result.kind, FlushResult::kFailed);
  EXPECT_EQ(result.error, 10054);
  EXPECT_EQ(queue.Size(), 1900u);
}

// A peer that stops reading: the queue refuses what would take it past its limit, and only that.
TEST(SendQueue, RefusesBytesThatWouldPassItsLimit) {
  const struct {
    std::vector<size_t> writes;  // sizes, in order
    // The expected answer of Append for each write. With a limit of 100, 60 + 41 is refused but a
    // later 40 fits, so a refusal leaves the queue as it was; zero-length writes pass even when it
    // is full.
    std::vector<bool> taken;
  } cases[] = {
      {{100}, {true}},
      {{101}, {false}},
      {{60, 40}, {true, true}},
      {{60, 41, 40}, {true, false, true}},
      {{100, 1}, {true, false}},
      {{0, 100, 0}, {true, true, true}},
  };
  for (const auto& c : cases) {
    SendQueue queue(100);
    std::string expected;
    for (size_t i = 0; i < c.writes.size(); ++i) {
      const std::string bytes = Pattern(c.writes[i], static_cast<char>('a' + i));
      EXPECT_EQ(queue.Append(bytes), c.taken[i]) << i;
      if (c.taken[i]) expected += bytes;
    }
    EXPECT_EQ(queue.Size(), expected.size());
    ScriptedConnection connection;
    // The default script takes everything, so received must hold exactly the accepted writes and
    // none of a refused one.
    queue.Flush(std::ref(connection));
    EXPECT_EQ(connection.received, expected);
  }
}

// The queue is full at 3000. Sending 1460 before the block leaves 1540, so 1460 more fit exactly
// and one more byte is refused again.
TEST(SendQueue, BytesSentMakeRoomAgain) {
  SendQueue queue(3000);
  ASSERT_TRUE(queue.Append(Pattern(3000, 'a')));
  EXPECT_FALSE(queue.Append("x"));
  ScriptedConnection connection;
  connection.accepts = {1460, -1};
  EXPECT_EQ(queue.Flush(std::ref(connection)).kind, FlushResult::kBlocked);
  EXPECT_TRUE(queue.Append(Pattern(1460, 'b')));
  EXPECT_FALSE(queue.Append("x"));
  EXPECT_EQ(queue.Size(), 3000u);
}

// Lines are appended until one is refused. The count is the largest whole multiple of the line
// that stays within kSendQueueLimit, so a line that would cross the limit is refused whole.
TEST(SendQueue, DefaultLimitIsTwoMebibytes) {
  SendQueue queue;
  const std::string line(kSocketBufferSize, '0');
  size_t taken = 0;
  while (queue.Append(line)) taken += line.size();
  EXPECT_EQ(taken, kSendQueueLimit / kSocketBufferSize * kSocketBufferSize);
  EXPECT_EQ(kSendQueueLimit, 2u * 1024 * 1024);
}

TEST(ConnectRules, StartedConnectWaitsInConnecting) {
  for (int error : {0, kErrorWouldBlock}) {
    const ConnectStep step = AfterConnectCall(error);
    EXPECT_EQ(step.state, ssConnecting) << error;
    EXPECT_EQ(step.event, ConnectStep::kNone) << error;
  }
}

// An error returned by the connect call itself closes the socket, while the same error reported
// later leaves it in ssConnecting. Both raise the error event, and a later 0 opens the socket with
// a connect event.
TEST(ConnectRules, FailureFoundAtOnceClosesAndFailureReportedLaterStaysConnecting) {
  for (int error : {10061, 11001, 10022, 10049}) {
    const ConnectStep atOnce = AfterConnectCall(error);
    EXPECT_EQ(atOnce.state, ssClosed) << error;
    EXPECT_EQ(atOnce.event, ConnectStep::kError) << error;
    const ConnectStep later = AfterConnectResult(error);
    EXPECT_EQ(later.state, ssConnecting) << error;
    EXPECT_EQ(later.event, ConnectStep::kError) << error;
  }
  const ConnectStep success = AfterConnectResult(0);
  EXPECT_EQ(success.state, ssOpen);
  EXPECT_EQ(success.event, ConnectStep::kConnect);
}

// A host name is looked up after Open has returned: its failure, and a failed connect call
// made with the address found, come later, as a refused connect does.
TEST(ConnectRules, LookupAndTheConnectAfterItFailLikeALaterConnectFailure) {
  const struct {
    int error;
    TSocketState state;
    ConnectStep::Event event;
  } cases[] = {
      {0, ssConnecting, ConnectStep::kNone},
      {kErrorWouldBlock, ssConnecting, ConnectStep::kNone},
      {11001, ssConnecting, ConnectStep::kError},
      {11002, ssConnecting, ConnectStep::kError},
      {11004, ssConnecting, ConnectStep::kError},
      {10051, ssConnecting, ConnectStep::kError},
  };
  // Each listed lookup or follow-up connect error keeps ssConnecting with an error event, as
  // AfterConnectResult does. 0 and kErrorWouldBlock keep waiting with no event.
  for (const auto& c : cases) {
    const ConnectStep step = AfterLookupStep(c.error);
    EXPECT_EQ(step.state, c.state) << c.error;
    EXPECT_EQ(step.event, c.event) << c.error;
  }
}

// Only plain digits pass: no sign, no spaces, nothing over 65535 and no overflowing text. "04096"
// is accepted while the nine-character "000000080" is refused, and both results must hold.
TEST(PortText, DecimalPortsFrom0To65535Only) {
  const struct {
    const char* text;
    int port;  // -1: no number
  } cases[] = {
      {"4096", 4096}, {"0", 0},      {"65535", 65535}, {"04096", 4096}, {"65536", -1},
      {"", -1},       {"-1", -1},    {" 80", -1},      {"80 ", -1},     {"http", -1},
      {"000000080", -1}, {"99999999999", -1},
  };
  for (const auto& c : cases) {
    const auto port = DecimalPort(c.text);
    EXPECT_EQ(port ? static_cast<int>(*port) : -1, c.port) << c.text;
  }
}

}  // namespace
