// TTCPServer and TTCPClient over real sockets on loopback, events pumped on this thread.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tandemix/core/SendQueue.h"
#include "tandemix/core/SocketErrorText.h"
#include "tandemix/core/SocketState.h"
#include "tools/testkit/Wait.h"
#include "tandemix/win32/TCPClient.h"
#include "tandemix/win32/TCPServer.h"
#include "tandemix/win32/WinsockSession.h"

namespace {

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed;
  for (char& byte : bytes) {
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
  size_t largestRead = 0;
  size_t reads = 0;
  bool disconnectOnClose = true;
  DWORD thread = GetCurrentThreadId();
  bool foreignThread = false;

  Server() {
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
  bool closeOnClose = true;
  DWORD thread = GetCurrentThreadId();
  bool foreignThread = false;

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
  const int size = 256 * 1024;
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
  setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
}

// Writes the pattern on, in pieces of changing size, until the queue holds `target` bytes: the
// far end is not reading meanwhile. Returns how much was written. The target stays below the
// queue's limit, past which a connection is dropped.
size_t WriteUntilQueued(const std::string& pattern, size_t target,
                        const std::function<void(const std::string&)>& write,
                        const std::function<size_t()>& queued) {
  size_t at = 0;
  for (size_t size = 1; at < pattern.size() && queued() < target; size = size * 7 % 5003 + 1) {
    const size_t piece = std::min(size, pattern.size() - at);
    write(pattern.substr(at, piece));
    at += piece;
  }
  return at;
}

// A peer of our own that never reads: a plain socket with a small receive buffer.
class SilentPeer {
 public:
  // Connects to the port on loopback; or, with listen set, listens there for one connection.
  explicit SilentPeer(unsigned short port, bool listen = false) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const int size = 4096;
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (!listen) {
      connected_ = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      return;
    }
    bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(socket_, 1);
    int length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentPeer() {
    if (accepted_ != INVALID_SOCKET) closesocket(accepted_);
    closesocket(socket_);
  }
  bool Connected() const { return connected_; }
  unsigned short Port() const { return port_; }
  // Takes the waiting connection of a listening peer, without waiting.
  bool Accept() {
    u_long nonBlocking = 1;
    ioctlsocket(socket_, FIONBIO, &nonBlocking);
    accepted_ = accept(socket_, nullptr, nullptr);
    if (accepted_ == INVALID_SOCKET) return false;
    u_long blocking = 0;  // the accepted socket inherits the listener's mode
    ioctlsocket(accepted_, FIONBIO, &blocking);
    const int size = 4096;
    setsockopt(accepted_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    return true;
  }
  // Reads what arrives until the connection ends, reset or not; returns the count.
  size_t ReadToEnd() {
    const SOCKET s = accepted_ != INVALID_SOCKET ? accepted_ : socket_;
    size_t total = 0;
    char buffer[4096];
    for (int count; (count = recv(s, buffer, sizeof buffer, 0)) > 0;) {
      total += static_cast<size_t>(count);
    }
    return total;
  }

 private:
  WinsockSession winsock_;
  SOCKET socket_ = INVALID_SOCKET;
  SOCKET accepted_ = INVALID_SOCKET;
  bool connected_ = false;
  unsigned short port_ = 0;
};

// A listening server and one client connected to it.
struct Pair {
  Server server;
  std::unique_ptr<Client> client;
  SyncSocket connection = 0;

  Pair() {
    server.socket.Open();
    client = std::make_unique<Client>(server.Port());
    client->socket.Open();
    EXPECT_TRUE(WaitUntil([&] { return client->connects == 1 && server.accepted.size() == 1; }));
    if (!server.accepted.empty()) connection = server.accepted[0];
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
  EXPECT_EQ(client.socket.State(), ssConnecting);
  EXPECT_EQ(client.connects, 0);
  ASSERT_TRUE(WaitUntil([&] { return client.connects == 1 && server.accepted.size() == 1; }));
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
  std::string toClient = Pattern(16000000, 1);
  std::string toServer = Pattern(16000000, 2);
  toClient.resize(WriteUntilQueued(
      toClient, 1000000, [&](const std::string& b) { pair.server.socket.Write(pair.connection, b); },
      [&] { return pair.server.socket.Queued(pair.connection); }));
  toServer.resize(WriteUntilQueued(
      toServer, 1000000, [&](const std::string& b) { pair.client->socket.Write(b); },
      [&] { return pair.client->socket.Queued(); }));
  EXPECT_GE(pair.server.socket.Queued(pair.connection), 1000000u);
  EXPECT_GE(pair.client->socket.Queued(), 1000000u);
  ASSERT_TRUE(WaitUntil([&] {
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
  std::string bytes = Pattern(16000000, 3);
  bytes.resize(WriteUntilQueued(
      bytes, 1000000, [&](const std::string& b) { pair.server.socket.Write(pair.connection, b); },
      [&] { return pair.server.socket.Queued(pair.connection); }));
  ASSERT_GT(pair.server.socket.Queued(pair.connection), 0u);
  pair.server.socket.Disconnect(pair.connection);
  EXPECT_EQ(pair.server.socket.ConnectionCount(), 0u);
  ASSERT_TRUE(WaitUntil([&] { return pair.client->closes == 1; }));
  EXPECT_TRUE(pair.client->received == bytes);
  EXPECT_EQ(pair.client->socket.State(), ssClosed);
  EXPECT_TRUE(pair.server.closed.empty());  // no close event for a connection it dropped
}

TEST(TcpSockets, ClientCloseDeliversItsLastBytesBeforeTheServersCloseEvent) {
  Pair pair;
  std::string bytes = Pattern(16000000, 4);
  bytes.resize(WriteUntilQueued(
      bytes, 1000000, [&](const std::string& b) { pair.client->socket.Write(b); },
      [&] { return pair.client->socket.Queued(); }));
  ASSERT_GT(pair.client->socket.Queued(), 0u);
  pair.client->socket.Close();
  EXPECT_EQ(pair.client->socket.State(), ssClosed);
  ASSERT_TRUE(WaitUntil([&] { return pair.server.closed.size() == 1; }));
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
  pair.server.socket.Write(pair.connection, "3");
  ASSERT_TRUE(WaitUntil([&] { return pair.client->received == "3"; }));
  // Nobody listens there any more.
  Client late(port);
  late.socket.Open();
  ASSERT_TRUE(WaitUntil([&] { return !late.errors.empty(); }));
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
  ASSERT_TRUE(WaitUntil([&] { return !client.errors.empty(); }));
  EXPECT_EQ(client.errors, std::vector<int>{10061});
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
  for (const auto& c : cases) {
    Client client(c.port, c.host);
    client.socket.Open();
    EXPECT_EQ(client.socket.State(), ssClosed) << c.host << ":" << c.port;
    EXPECT_EQ(client.errors, std::vector<int>{c.error}) << c.host << ":" << c.port;
    EXPECT_EQ(client.errorText, SocketErrorText(c.error));
  }
}

// Names are looked up on a thread of their own: Open returns at once, connecting.
TEST(TcpSockets, HostNameIsLookedUpAfterOpenReturns) {
  Server server;
  server.socket.Open();
  Client client(server.Port(), "localhost");  // from the machine's own hosts file
  client.socket.Open();
  EXPECT_EQ(client.socket.State(), ssConnecting);
  ASSERT_TRUE(WaitUntil([&] { return client.connects == 1 && server.accepted.size() == 1; }));
  EXPECT_EQ(client.socket.State(), ssOpen);
  EXPECT_TRUE(client.errors.empty());
}

// As a refused connect: the error event after Open has returned, and the client connecting
// until it is closed. ".invalid" never resolves, and this machine has a network of its own
// where no name server answers, so the lookup may also say "try again": either is accepted.
TEST(TcpSockets, HostThatCannotBeFoundIsReportedLaterAndLeavesTheClientConnecting) {
  Client client("4096", "no-such-host.invalid");
  client.socket.Open();
  EXPECT_EQ(client.socket.State(), ssConnecting);
  EXPECT_TRUE(client.errors.empty());
  ASSERT_TRUE(WaitUntil([&] { return !client.errors.empty(); }));
  ASSERT_EQ(client.errors.size(), 1u);
  EXPECT_TRUE(client.errors[0] == 11001 || client.errors[0] == 11002) << client.errors[0];
  EXPECT_EQ(client.errorText, SocketErrorText(client.errors[0]));
  EXPECT_EQ(client.socket.State(), ssConnecting);
  client.socket.Close();
  EXPECT_EQ(client.socket.State(), ssClosed);
}

TEST(TcpSockets, LookupOfAClosedOpenIsForgotten) {
  Server server;
  server.socket.Open();
  Client client(server.Port(), "no-such-host.invalid");
  client.socket.Open();
  client.socket.Close();
  client.socket.Host = "127.0.0.1";
  client.socket.Open();
  ASSERT_TRUE(WaitUntil([&] { return client.connects == 1; }));
  // Reopened while its lookup runs: only the newest name counts.
  client.socket.Host = "no-such-host.invalid";
  client.socket.Open();
  client.socket.Host = "localhost";
  client.socket.Open();
  ASSERT_TRUE(WaitUntil([&] { return client.connects == 2 && server.accepted.size() == 2; }));
  EXPECT_TRUE(client.errors.empty());
  EXPECT_EQ(client.socket.State(), ssOpen);
}

// A server that stops reading: once the queue is full the client drops the connection and
// gives the close event, as if the server had closed it.
TEST(TcpSockets, ServerThatNeverReadsIsDroppedAsIfItHadClosed) {
  SilentPeer silent(0, true);
  Client client(std::to_string(silent.Port()));
  client.socket.Open();
  ASSERT_TRUE(WaitUntil([&] { return silent.Accept(); }));
  ASSERT_TRUE(WaitUntil([&] { return client.connects == 1; }));
  // Large writes, so that filling the system's buffers on the way takes few calls.
  const std::string bytes = Pattern(64 * 1024, 6);
  size_t written = 0;
  ASSERT_TRUE(WaitUntil([&] {
    client.socket.Write(bytes);
    written += bytes.size();
    return client.closes == 1 || written > 8 * kSendQueueLimit;
  }));
  EXPECT_EQ(client.closes, 1) << written << " bytes written";
  EXPECT_EQ(client.socket.State(), ssClosed);
  EXPECT_EQ(client.socket.ClosingCount(), 0u);
  EXPECT_TRUE(client.errors.empty());
  // The peer's stream ends short of what was written: the queue went with the connection.
  EXPECT_LT(silent.ReadToEnd(), written);
}

// A disconnected connection whose peer never takes the queued bytes is reset at the deadline.
TEST(TcpSockets, DisconnectedPeerThatNeverReadsIsResetAtTheDeadline) {
  Server server;
  server.socket.CloseDeadlineMs = 1000;
  server.socket.Open();
  SilentPeer silent(server.socket.ListeningPort());
  ASSERT_TRUE(silent.Connected());
  ASSERT_TRUE(WaitUntil([&] { return server.accepted.size() == 1; }));
  const SyncSocket connection = server.accepted[0];
  ShrinkSystemBuffers(connection);
  const std::string bytes = Pattern(1500000, 5);
  server.socket.Write(connection, bytes);
  ASSERT_GT(server.socket.Queued(connection), 0u);
  server.socket.Disconnect(connection);
  EXPECT_EQ(server.socket.ClosingCount(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return server.socket.ClosingCount() == 0; }));
  // The peer's stream ends short of what was queued.
  EXPECT_LT(silent.ReadToEnd(), bytes.size());
  EXPECT_TRUE(server.closed.empty());
  EXPECT_TRUE(server.errors.empty());
}

TEST(TcpSockets, ListeningOnAPortInUseFailsWithAddressAlreadyInUse) {
  Server first;
  first.socket.Open();
  ASSERT_EQ(first.socket.State(), ssOpen);
  Server second;
  second.socket.Port = first.Port();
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
  ASSERT_TRUE(WaitUntil([&] { return server.accepted.size() == 1 && a.connects == 1; }));
  Client b(server.Port());
  b.socket.Open();
  ASSERT_TRUE(WaitUntil([&] { return server.accepted.size() == 2 && b.connects == 1; }));
  ASSERT_EQ(server.socket.ConnectionCount(), 2u);
  EXPECT_EQ(server.socket.Connection(0), server.accepted[0]);
  EXPECT_EQ(server.socket.Connection(1), server.accepted[1]);
  EXPECT_EQ(server.socket.PeerAddress(server.accepted[0]), "127.0.0.1");
  EXPECT_EQ(server.socket.PeerAddress(server.accepted[1]), "127.0.0.1");
  // Each connection's bytes reach its own client.
  server.socket.Write(server.accepted[1], "to b");
  server.socket.Write(server.accepted[0], "to a");
  ASSERT_TRUE(WaitUntil([&] { return a.received == "to a" && b.received == "to b"; }));
}

TEST(TcpSockets, ShutdownAllEndsTheStreamsAndDisconnectAllEmptiesTheList) {
  Server server;
  server.socket.Open();
  Client a(server.Port());
  a.socket.Open();
  ASSERT_TRUE(WaitUntil([&] { return server.accepted.size() == 1 && a.connects == 1; }));
  Client b(server.Port());
  b.socket.Open();
  ASSERT_TRUE(WaitUntil([&] { return server.accepted.size() == 2 && b.connects == 1; }));
  server.socket.Write(server.accepted[0], "5");
  server.socket.Write(server.accepted[1], "5");
  server.socket.ShutdownAll();
  EXPECT_EQ(server.socket.ConnectionCount(), 2u);
  // The clients see the bytes sent before, then the end; they keep their sockets open, so the
  // connections stay listed until the server drops them.
  a.closeOnClose = b.closeOnClose = false;
  ASSERT_TRUE(WaitUntil([&] { return a.closes == 1 && b.closes == 1; }));
  EXPECT_EQ(a.received, "5");
  EXPECT_EQ(b.received, "5");
  server.socket.DisconnectAll();
  EXPECT_EQ(server.socket.ConnectionCount(), 0u);
  EXPECT_TRUE(server.closed.empty());
}

TEST(TcpSockets, SocketsNotInTheListAreIgnored) {
  Pair pair;
  const SyncSocket stranger = pair.connection + 4;
  pair.server.socket.Write(stranger, "4");
  pair.server.socket.Disconnect(stranger);
  EXPECT_EQ(pair.server.socket.Read(stranger), "");
  EXPECT_EQ(pair.server.socket.PeerAddress(stranger), "");
  EXPECT_EQ(pair.server.socket.ConnectionCount(), 1u);
  // Disconnected ones too.
  pair.server.socket.Disconnect(pair.connection);
  pair.server.socket.Write(pair.connection, "4");
  ASSERT_TRUE(WaitUntil([&] { return pair.client->closes == 1; }));
  EXPECT_EQ(pair.client->received, "");
}

TEST(TcpSockets, ClientReachesTheServerAtTheLocalAddress) {
  Server server;
  server.socket.Open();
  const std::string local = server.socket.LocalAddress();
  ASSERT_FALSE(local.empty());
  EXPECT_NE(inet_addr(local.c_str()), INADDR_NONE) << local;
  EXPECT_FALSE(server.socket.LocalHostName().empty());
  Client own(server.Port(), local);
  EXPECT_EQ(own.socket.LocalAddress(), local);
  own.socket.Open();
  ASSERT_TRUE(WaitUntil([&] { return own.connects == 1 && server.accepted.size() == 1; }));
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
    ASSERT_TRUE(WaitUntil([&] { return server.accepted.size() == clients.size(); }));
  }
  for (auto& client : clients) client->socket.Close();
  // Peers that give up while still connecting.
  for (int batch = 0; batch < 5; ++batch) {
    for (int i = 0; i < 5; ++i) {
      Client quitter(server.Port());
      quitter.socket.Open();
      quitter.socket.Close();
    }
    ASSERT_TRUE(WaitUntil([&] { return server.socket.ConnectionCount() == 0; }));
  }
  // A last peer whose line arrives after all of the above have gone.
  Client last(server.Port());
  last.socket.Open();
  last.socket.Write("1Connect");
  ASSERT_TRUE(WaitUntil([&] {
    return server.received == "1Connect" && server.socket.ConnectionCount() == 1;
  }));
  EXPECT_EQ(server.socket.PeerAddress(server.socket.Connection(0)), "127.0.0.1");
  EXPECT_EQ(server.accepted.size(), server.closed.size() + 1);
  EXPECT_TRUE(server.errors.empty());
}

}  // namespace
