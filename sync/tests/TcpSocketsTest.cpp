// TTCPServer and TTCPClient over real sockets on loopback, events pumped on this thread.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sync/core/SocketErrorText.h"
#include "sync/core/SocketState.h"
#include "sync/win32/TCPClient.h"
#include "sync/win32/TCPServer.h"

namespace {

// Guards against a hang only; no result depends on how long anything takes.
constexpr DWORD kHangGuardMs = 60000;

// Dispatches this thread's messages until done() holds; false if the guard ran out.
bool PumpUntil(const std::function<bool()>& done) {
  // The guard compares an unsigned difference of tick counts, so it still measures the elapsed
  // time correctly if the counter wraps between the start and a later check.
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > kHangGuardMs) return false;
    // Waits at most 20 ms, or less if any input reaches this thread's queue. Socket notifications
    // arrive as window messages, so QS_ALLINPUT wakes the loop as soon as one is posted, and the
    // loop never spins.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  return true;
}

// Gives reproducible bytes that differ with the seed, so a lost, repeated or reordered piece of a
// transfer shows up when the whole string is compared.
std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed;
  for (char& byte : bytes) {
    // Each byte is taken from bits 16 to 23 of a state that is multiplied and offset once per
    // byte.
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

// A server that records its events, checks they come on this thread, and disconnects a
// connection when its far end closes, as the server role does.
struct Server {
  TTCPServer socket;
  std::vector<SyncSocket> accepted;
  std::vector<SyncSocket> closed;
  std::vector<int> errors;
  std::string errorText;
  std::string received;
  // Checked against 1460 in the transfer test, which relies on OnRead calling Read exactly once
  // per event.
  size_t largestRead = 0;
  size_t reads = 0;
  // On by default, so a far-end close removes the connection from the server's list. The
  // close-ordering and many-peers tests count on that.
  bool disconnectOnClose = true;
  // Captured when the helper is built. Note() compares every event's thread with it, and because
  // it uses |=, one event on another thread stays recorded.
  DWORD thread = GetCurrentThreadId();
  bool foreignThread = false;

  Server() {
    // With port "0", the test uses whichever port the server ends up listening on, read back
    // through ListeningPort(). The first test checks that this port is not 0.
    socket.Port = "0";
    socket.OnAccept = [this](SyncSocket s) { Note(); accepted.push_back(s); };
    socket.OnRead = [this](SyncSocket s) {
      Note();
      const std::string bytes = socket.Read(s);
      ++reads;
      largestRead = std::max(largestRead, bytes.size());
      received += bytes;
    };
    socket.OnClose = [this](SyncSocket s) {
      Note();
      closed.push_back(s);
      // Disconnecting here, inside the close event, is what lets ConnectionCount fall back to 0 in
      // the later tests.
      if (disconnectOnClose) socket.Disconnect(s);
    };
    socket.OnError = [this](int error, const std::string& text) {
      Note();
      errors.push_back(error);
      errorText = text;
    };
  }
  void Note() { foreignThread |= GetCurrentThreadId() != thread; }
  std::string Port() { return std::to_string(socket.ListeningPort()); }
};

struct Client {
  TTCPClient socket;
  int connects = 0;
  int closes = 0;
  std::vector<int> errors;
  std::string errorText;
  std::string received;
  size_t largestRead = 0;
  // The ShutdownAll test turns this off, so the clients keep their sockets and the server still
  // lists both connections until it drops them itself.
  bool closeOnClose = true;
  DWORD thread = GetCurrentThreadId();
  bool foreignThread = false;

  // Defaults to the loopback address that PeerAddress is expected to report on the server side.
  explicit Client(const std::string& port, const std::string& host = "127.0.0.1") {
    socket.Host = host;
    socket.Port = port;
    socket.OnConnect = [this] { Note(); ++connects; };
    socket.OnRead = [this] {
      Note();
      const std::string bytes = socket.Read();
      largestRead = std::max(largestRead, bytes.size());
      received += bytes;
    };
    socket.OnClose = [this] {
      Note();
      ++closes;
      if (closeOnClose) socket.Close();
    };
    socket.OnError = [this](int error, const std::string& text) {
      Note();
      errors.push_back(error);
      errorText = text;
    };
  }
  void Note() { foreignThread |= GetCurrentThreadId() != thread; }
};

// Loopback takes megabytes into the system's buffers before a send would block; smaller
// buffers on the server's side of the connection make the write queues come into play
// sooner. (Kept well above loopback's segment size, below which transfers crawl.)
void ShrinkSystemBuffers(SOCKET socket) {
  // Applied to both directions of the server's socket. The transfer and close tests need this so
  // that their multi-megabyte writes leave bytes queued, which they assert with Queued() > 0.
  const int size = 256 * 1024;
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
  setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
}

// A listening server and one client connected to it.
struct Pair {
  Server server;
  std::unique_ptr<Client> client;
  // Stays 0 if no connection is accepted within the guard. The transfer test asserts that it is
  // non-zero before using it.
  SyncSocket connection = 0;

  Pair() {
    // The server is opened first so that the client can be built with the port it actually listens
    // on.
    server.socket.Open();
    client = std::make_unique<Client>(server.Port());
    client->socket.Open();
    // An EXPECT and not an ASSERT, because a fatal assertion cannot return out of a constructor.
    EXPECT_TRUE(PumpUntil([&] { return client->connects == 1 && server.accepted.size() == 1; }));
    if (!server.accepted.empty()) connection = server.accepted[0];
    // Only the server's accepted socket is shrunk, after the accept, so it does not affect the
    // connection setup.
    ShrinkSystemBuffers(connection);
  }
};

TEST(TcpSockets, ClientConnectsAsynchronouslyAndServerListsTheConnection) {
  Server server;
  server.socket.Open();
  ASSERT_EQ(server.socket.State(), ssOpen);
  ASSERT_NE(server.socket.ListeningPort(), 0);
  Client client(server.Port());
  client.socket.Open();
  // The connect completes only through a queued notification, so right after Open the state is
  // connecting and no connect event has fired until the loop pumps messages.
  EXPECT_EQ(client.socket.State(), ssConnecting);
  EXPECT_EQ(client.connects, 0);
  ASSERT_TRUE(PumpUntil([&] { return client.connects == 1 && server.accepted.size() == 1; }));
  EXPECT_EQ(client.socket.State(), ssOpen);
  ASSERT_EQ(server.socket.ConnectionCount(), 1u);
  EXPECT_EQ(server.socket.Connection(0), server.accepted[0]);
  EXPECT_EQ(server.socket.PeerAddress(server.accepted[0]), "127.0.0.1");
  EXPECT_TRUE(client.errors.empty());
  EXPECT_FALSE(server.foreignThread);
  EXPECT_FALSE(client.foreignThread);
}

TEST(TcpSockets, BytesArriveUnchangedAndInOrderInReadsOfAtMost1460) {
  Pair pair;
  ASSERT_NE(pair.connection, 0u);
  // Written without pumping, so the connection soon takes no more and the rest waits queued.
  const std::string toClient = Pattern(3000000, 1);
  const std::string toServer = Pattern(6000000, 2);
  // Piece sizes follow size*7 % 5003 + 1: 1, 8, 57, 400, 2801, 4599 and so on, so they fall both
  // below and above the 1460 piece size. substr clamps the last piece at the end of the string.
  for (size_t at = 0, size = 1; at < toClient.size(); at += size, size = size * 7 % 5003 + 1) {
    pair.server.socket.Write(pair.connection, toClient.substr(at, size));
  }
  for (size_t at = 0, size = 1; at < toServer.size(); at += size, size = size * 5 % 4001 + 1) {
    pair.client->socket.Write(toServer.substr(at, size));
  }
  // Non-zero only if a send would have blocked during the writes above, so the queued path is
  // exercised.
  EXPECT_GT(pair.server.socket.Queued(pair.connection), 0u);
  EXPECT_GT(pair.client->socket.Queued(), 0u);
  // The condition waits for at least the full size, so an overlong stream ends the pumping, and
  // the equality checks below then catch the extra bytes.
  ASSERT_TRUE(PumpUntil([&] {
    return pair.client->received.size() >= toClient.size() &&
           pair.server.received.size() >= toServer.size();
  })) << "client has " << pair.client->received.size() << " of " << toClient.size()
      << ", server has " << pair.server.received.size() << " of " << toServer.size();
  EXPECT_TRUE(pair.client->received == toClient);
  EXPECT_TRUE(pair.server.received == toServer);
  EXPECT_LE(pair.client->largestRead, 1460u);
  EXPECT_LE(pair.server.largestRead, 1460u);
  EXPECT_TRUE(pair.server.errors.empty());
  EXPECT_TRUE(pair.client->errors.empty());
}

TEST(TcpSockets, ServerDisconnectSendsEverythingQueuedThenTheClientSeesTheClose) {
  Pair pair;
  const std::string bytes = Pattern(3000000, 3);
  pair.server.socket.Write(pair.connection, bytes);
  ASSERT_GT(pair.server.socket.Queued(pair.connection), 0u);
  // Disconnect takes the connection off the list at once, while its 3 MB still queued go on being
  // sent in the background.
  pair.server.socket.Disconnect(pair.connection);
  EXPECT_EQ(pair.server.socket.ConnectionCount(), 0u);
  // The client's close event must come only after every queued byte has arrived, which the
  // comparison below checks.
  ASSERT_TRUE(PumpUntil([&] { return pair.client->closes == 1; }));
  EXPECT_TRUE(pair.client->received == bytes);
  EXPECT_EQ(pair.client->socket.State(), ssClosed);
  // The server gives no close event for a connection it dropped itself, so its closed list stays
  // empty.
  EXPECT_TRUE(pair.server.closed.empty());  // no close event for a connection it dropped
}

TEST(TcpSockets, ClientCloseDeliversItsLastBytesBeforeTheServersCloseEvent) {
  Pair pair;
  const std::string bytes = Pattern(6000000, 4);
  pair.client->socket.Write(bytes);
  ASSERT_GT(pair.client->socket.Queued(), 0u);
  // Close sets the state to closed at once. The client's own close raises no event for itself,
  // which is why closes is expected to stay 0.
  pair.client->socket.Close();
  EXPECT_EQ(pair.client->socket.State(), ssClosed);
  // The server sees all 6 MB, and only then its close event for that same connection, and then the
  // connection is no longer listed.
  ASSERT_TRUE(PumpUntil([&] { return pair.server.closed.size() == 1; }));
  EXPECT_TRUE(pair.server.received == bytes);
  EXPECT_EQ(pair.server.closed[0], pair.connection);
  EXPECT_EQ(pair.server.socket.ConnectionCount(), 0u);
  EXPECT_EQ(pair.client->closes, 0);
}

TEST(TcpSockets, ServerCloseStopsListeningAndKeepsAcceptedConnections) {
  Pair pair;
  const std::string port = pair.server.Port();
  pair.server.socket.Close();
  EXPECT_EQ(pair.server.socket.State(), ssClosed);
  ASSERT_EQ(pair.server.socket.ConnectionCount(), 1u);
  // Writing still works on a connection accepted before the server closed.
  pair.server.socket.Write(pair.connection, "3");
  ASSERT_TRUE(PumpUntil([&] { return pair.client->received == "3"; }));
  // Nobody listens there any more.
  Client late(port);
  late.socket.Open();
  ASSERT_TRUE(PumpUntil([&] { return !late.errors.empty(); }));
  // The refusal is reported through the event after pumping, not during Open.
  EXPECT_EQ(late.errors[0], 10061);
  EXPECT_EQ(late.errorText, "Connection refused");
}

TEST(TcpSockets, RefusedConnectReportedLaterLeavesTheClientConnectingUntilClosed) {
  Server gone;
  gone.socket.Open();
  const std::string port = gone.Port();
  gone.socket.Close();
  Client client(port);
  client.socket.Open();
  ASSERT_EQ(client.socket.State(), ssConnecting);
  ASSERT_TRUE(PumpUntil([&] { return !client.errors.empty(); }));
  EXPECT_EQ(client.errors, std::vector<int>{10061});
  // An error reported after Open does not change the state: the client stays connecting until the
  // program calls Close.
  EXPECT_EQ(client.socket.State(), ssConnecting);
  client.socket.Close();
  EXPECT_EQ(client.socket.State(), ssClosed);
}

TEST(TcpSockets, FailureFoundAtOnceGivesTheErrorEventAndStateClosed) {
  const struct {
    const char* host;
    const char* port;
    int error;
  } cases[] = {
      {"127.0.0.1", "no-such-service", 10022},
      {"127.0.0.1", "65536", 10022},
      {"127.0.0.1", "", 10022},
  };
  // No message is pumped here, so each error event and the closed state must already be in place
  // when Open returns.
  for (const auto& c : cases) {
    Client client(c.port, c.host);
    client.socket.Open();
    EXPECT_EQ(client.socket.State(), ssClosed) << c.host << ":" << c.port;
    EXPECT_EQ(client.errors, std::vector<int>{c.error}) << c.host << ":" << c.port;
    EXPECT_EQ(client.errorText, SocketErrorText(c.error));
  }
}

TEST(TcpSockets, UnknownHostFailsAtOnceWithANameLookupError) {
  // ".invalid" never resolves; without a reachable name server the lookup can only say
  // "try again", so either answer of the look-up is accepted.
  Client client("4096", "no-such-host.invalid");
  client.socket.Open();
  // The lookup fails inside Open, so the state and the single error event are checked without
  // pumping.
  EXPECT_EQ(client.socket.State(), ssClosed);
  ASSERT_EQ(client.errors.size(), 1u);
  EXPECT_TRUE(client.errors[0] == 11001 || client.errors[0] == 11002) << client.errors[0];
  EXPECT_EQ(client.errorText, SocketErrorText(client.errors[0]));
}

TEST(TcpSockets, ListeningOnAPortInUseFailsWithAddressAlreadyInUse) {
  Server first;
  first.socket.Open();
  ASSERT_EQ(first.socket.State(), ssOpen);
  Server second;
  second.socket.Port = first.Port();
  // The second server asks for the port the first one already listens on, so its Open fails at
  // once with state closed.
  second.socket.Open();
  EXPECT_EQ(second.socket.State(), ssClosed);
  EXPECT_EQ(second.errors, std::vector<int>{10048});
  EXPECT_EQ(second.errorText, "Address already in use");
}

TEST(TcpSockets, TwoConnectionsFromOneAddressAreListedInAcceptOrder) {
  Server server;
  server.socket.Open();
  Client a(server.Port());
  a.socket.Open();
  ASSERT_TRUE(PumpUntil([&] { return server.accepted.size() == 1 && a.connects == 1; }));
  Client b(server.Port());
  b.socket.Open();
  ASSERT_TRUE(PumpUntil([&] { return server.accepted.size() == 2 && b.connects == 1; }));
  ASSERT_EQ(server.socket.ConnectionCount(), 2u);
  EXPECT_EQ(server.socket.Connection(0), server.accepted[0]);
  EXPECT_EQ(server.socket.Connection(1), server.accepted[1]);
  EXPECT_EQ(server.socket.PeerAddress(server.accepted[0]), "127.0.0.1");
  EXPECT_EQ(server.socket.PeerAddress(server.accepted[1]), "127.0.0.1");
  // Each connection's bytes reach its own client.
  server.socket.Write(server.accepted[1], "to b");
  server.socket.Write(server.accepted[0], "to a");
  ASSERT_TRUE(PumpUntil([&] { return a.received == "to a" && b.received == "to b"; }));
}

TEST(TcpSockets, ShutdownAllEndsTheStreamsAndDisconnectAllEmptiesTheList) {
  Server server;
  server.socket.Open();
  Client a(server.Port());
  a.socket.Open();
  ASSERT_TRUE(PumpUntil([&] { return server.accepted.size() == 1 && a.connects == 1; }));
  Client b(server.Port());
  b.socket.Open();
  ASSERT_TRUE(PumpUntil([&] { return server.accepted.size() == 2 && b.connects == 1; }));
  server.socket.Write(server.accepted[0], "5");
  server.socket.Write(server.accepted[1], "5");
  // Only ends the sending side. Both connections stay listed until DisconnectAll, and the bytes
  // queued before still arrive first.
  server.socket.ShutdownAll();
  EXPECT_EQ(server.socket.ConnectionCount(), 2u);
  // The clients see the bytes sent before, then the end; they keep their sockets open, so the
  // connections stay listed until the server drops them.
  a.closeOnClose = b.closeOnClose = false;
  ASSERT_TRUE(PumpUntil([&] { return a.closes == 1 && b.closes == 1; }));
  EXPECT_EQ(a.received, "5");
  EXPECT_EQ(b.received, "5");
  server.socket.DisconnectAll();
  EXPECT_EQ(server.socket.ConnectionCount(), 0u);
  // Dropping connections with DisconnectAll raises no close event, as with Disconnect.
  EXPECT_TRUE(server.closed.empty());
}

TEST(TcpSockets, SocketsNotInTheListAreIgnored) {
  Pair pair;
  // A handle value that is not in the server's list. Writing to it, disconnecting it, reading from
  // it and asking its address must all leave the listed connection untouched.
  const SyncSocket stranger = pair.connection + 4;
  pair.server.socket.Write(stranger, "4");
  pair.server.socket.Disconnect(stranger);
  EXPECT_EQ(pair.server.socket.Read(stranger), "");
  EXPECT_EQ(pair.server.socket.PeerAddress(stranger), "");
  EXPECT_EQ(pair.server.socket.ConnectionCount(), 1u);
  // Disconnected ones too.
  pair.server.socket.Disconnect(pair.connection);
  // After Disconnect, the handle is no longer listed, so this write is dropped and the client sees
  // only the close.
  pair.server.socket.Write(pair.connection, "4");
  ASSERT_TRUE(PumpUntil([&] { return pair.client->closes == 1; }));
  EXPECT_EQ(pair.client->received, "");
}

TEST(TcpSockets, ClientReachesTheServerAtTheLocalAddress) {
  Server server;
  server.socket.Open();
  const std::string local = server.socket.LocalAddress();
  ASSERT_FALSE(local.empty());
  // The local address must be in numeric dotted form, so that it can be used as a host here
  // without a name lookup.
  EXPECT_NE(inet_addr(local.c_str()), INADDR_NONE) << local;
  EXPECT_FALSE(server.socket.LocalHostName().empty());
  Client own(server.Port(), local);
  EXPECT_EQ(own.socket.LocalAddress(), local);
  own.socket.Open();
  ASSERT_TRUE(PumpUntil([&] { return own.connects == 1 && server.accepted.size() == 1; }));
}

TEST(TcpSockets, ManyPeersConnectingAndLeavingLeaveNoConnectionBehind) {
  Server server;
  server.socket.Open();
  // Five at a time, the length of the listening queue: beyond it Linux drops the peers'
  // handshakes and takes them again only when its retries come round, which tests the
  // system rather than the component.
  std::vector<std::unique_ptr<Client>> clients;
  for (int batch = 0; batch < 5; ++batch) {
    for (int i = 0; i < 5; ++i) {
      clients.push_back(std::make_unique<Client>(server.Port()));
      clients.back()->socket.Open();
    }
    // Each batch is waited for until it is accepted before the next one connects.
    ASSERT_TRUE(PumpUntil([&] { return server.accepted.size() == clients.size(); }));
  }
  for (auto& client : clients) client->socket.Close();
  // Peers that give up while still connecting.
  for (int batch = 0; batch < 5; ++batch) {
    for (int i = 0; i < 5; ++i) {
      Client quitter(server.Port());
      quitter.socket.Open();
      // Closed while still connecting. The server may accept such a peer and then see it close, or
      // never see it at all.
      quitter.socket.Close();
    }
    // Every peer accepted so far has closed, and the server disconnected each one inside its close
    // handler.
    ASSERT_TRUE(PumpUntil([&] { return server.socket.ConnectionCount() == 0; }));
  }
  // A last peer whose line arrives after all of the above have gone.
  Client last(server.Port());
  last.socket.Open();
  // Written before the connect completes, so the line is queued and sent once the connection
  // opens.
  last.socket.Write("1Connect");
  ASSERT_TRUE(PumpUntil([&] {
    return server.received == "1Connect" && server.socket.ConnectionCount() == 1;
  }));
  EXPECT_EQ(server.socket.PeerAddress(server.socket.Connection(0)), "127.0.0.1");
  // Every accepted connection except the last one got exactly one close event, however many of the
  // quitting peers were accepted.
  EXPECT_EQ(server.accepted.size(), server.closed.size() + 1);
  EXPECT_TRUE(server.errors.empty());
}

}  // namespace
