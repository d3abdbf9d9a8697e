// The server role on a real listening socket, fed by raw TCP peers sending good and bad bytes.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tandemix/core/SendQueue.h"
#include "tandemix/core/SocketState.h"
#include "tandemix/core/SyncServerRole.h"
#include "tandemix/tests/SyncFakes.h"
#include "tools/testkit/Wait.h"
#include "tandemix/win32/TCPServer.h"

namespace {

// A peer of our own: a plain blocking socket that sends exactly the bytes it is given. It may
// come from another loopback address, and ask for a receive buffer of its own size.
class RawPeer {
 public:
  explicit RawPeer(unsigned short port, const char* from = nullptr, int receiveBuffer = 0) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (receiveBuffer > 0) {
      setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                 sizeof receiveBuffer);
    }
    if (from) {
      sockaddr_in local = {};
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = inet_addr(from);
      bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    address.sin_port = htons(port);
    connected_ = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawPeer() { Close(); }
  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) {
    ASSERT_EQ(send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0),
              static_cast<int>(bytes.size()));
  }
  // Takes whatever has arrived, without waiting.
  std::string Arrived() {
    std::string bytes;
    u_long waiting = 0;
    while (ioctlsocket(socket_, FIONREAD, &waiting) == 0 && waiting > 0) {
      std::string chunk(waiting, '\0');
      const int count = recv(socket_, &chunk[0], static_cast<int>(waiting), 0);
      if (count <= 0) break;
      bytes.append(chunk, 0, static_cast<size_t>(count));
    }
    return bytes;
  }
  void Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  SOCKET Socket() const { return socket_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  bool connected_ = false;
};

// The server role bound to a real TTCPServer, with the window's parts faked.
struct WiredServer {
  Journal journal;
  TTCPServer server;
  FakeClientSocket ownClient{journal};
  FakeClientList list;
  FakePrompts prompts{journal};
  FakeView view{journal};
  SyncOptions options;
  TOpenDialog selectDlg = MakeSelectDlg();
  LocalAddressCache localAddress{[this] { return ownClient.LocalAddress(); }};
  SyncServerRole role{{server, ownClient, list, prompts, view, localAddress}, options, selectDlg};
  int accepts = 0;
  int closes = 0;

  WiredServer() {
    server.Port = "0";
    server.OnAccept = [this](SyncSocket s) { ++accepts; role.ServerAccept(s); };
    server.OnRead = [this](SyncSocket s) { role.ServerRead(s); };
    server.OnClose = [this](SyncSocket s) { ++closes; role.ServerClose(s); };
    server.OnError = [this](int, const std::string& text) { role.ServerError(text); };
    server.Open();
    options.Server = true;
  }
  unsigned short Port() { return server.ListeningPort(); }
  std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    for (const std::string& entry : journal) {
      if (entry.rfind("error ", 0) == 0) errors.push_back(entry.substr(6));
    }
    return errors;
  }
  std::vector<std::string> Column(ClientColumn column) {
    std::vector<std::string> texts;
    for (const auto& row : list.rows) texts.push_back(row.at(column));
    return texts;
  }
  bool RowsMatchConnections() {
    return list.Count() == static_cast<int>(server.ConnectionCount());
  }
};

// The peer's close comes after every byte it sent has been handled: the bytes that
// arrived before a close are read, one read event each, before the close event.
TEST(SyncServerWire, BadBytesFromAPeerShowTheErrorAndChangeNothing) {
  const struct {
    std::string bytes;
    std::vector<std::string> errors;
  } cases[] = {
      {"x", {"'x' is not a valid integer value"}},
      {"\x01" "1Playing", {"'\x01' is not a valid integer value"}},
      {"7abc", {}},  // codes the server does not act on
      {"7:;", {}},
      {"3", {}},
      {"2", {}},
  };
  for (const auto& c : cases) {
    WiredServer wired;
    RawPeer other(wired.Port());
    ASSERT_TRUE(WaitUntil([&] { return wired.accepts == 1; }));
    RawPeer bad(wired.Port());
    ASSERT_TRUE(WaitUntil([&] { return wired.accepts == 2; }));
    bad.Send(c.bytes);
    bad.Close();
    ASSERT_TRUE(WaitUntil([&] { return wired.closes == 1; }));
    EXPECT_EQ(wired.Errors(), c.errors) << c.bytes;
    EXPECT_EQ(wired.Column(kColumnStatus), std::vector<std::string>{"Connect"}) << c.bytes;
    EXPECT_EQ(other.Arrived(), "") << c.bytes;
    EXPECT_TRUE(wired.RowsMatchConnections());
  }
}

TEST(SyncServerWire, ConnectionStaysUsableAfterBadBytes) {
  WiredServer wired;
  RawPeer peer(wired.Port());
  ASSERT_TRUE(WaitUntil([&] { return wired.accepts == 1; }));
  peer.Send("x");
  ASSERT_TRUE(WaitUntil([&] { return wired.Errors().size() == 1; }));
  peer.Send("1Paused");
  ASSERT_TRUE(WaitUntil([&] { return wired.list.rows[0][kColumnStatus] == "Paused"; }));
  EXPECT_EQ(wired.server.ConnectionCount(), 1u);
}

TEST(SyncServerWire, LongChatLineIsRelayedOnlyAsItsFirstReadAndTheRestIsRefused) {
  WiredServer wired;
  RawPeer listener(wired.Port());
  ASSERT_TRUE(WaitUntil([&] { return wired.accepts == 1; }));
  RawPeer talker(wired.Port());
  ASSERT_TRUE(WaitUntil([&] { return wired.accepts == 2; }));
  const std::string line = "0127.0.0.1: " + std::string(3000, 'a');
  talker.Send(line);
  talker.Close();
  ASSERT_TRUE(WaitUntil([&] { return wired.closes == 1; }));
  std::string relayed;
  ASSERT_TRUE(WaitUntil([&] {
    relayed += listener.Arrived();
    return !relayed.empty();
  }));
  // More than one read: the first is relayed whole, each later one starts with "a".
  EXPECT_LE(relayed.size(), 1460u);
  EXPECT_EQ(relayed, line.substr(0, relayed.size()));
  const std::vector<std::string> errors = wired.Errors();
  EXPECT_GE(errors.size(), 2u);
  for (const std::string& error : errors) EXPECT_EQ(error, "'a' is not a valid integer value");
  EXPECT_EQ(wired.server.ConnectionCount(), 1u);
  EXPECT_TRUE(wired.RowsMatchConnections());
}

TEST(SyncServerWire, PeersConnectingAndLeavingLeaveRowsEqualToConnections) {
  WiredServer wired;
  RawPeer stayer(wired.Port());
  ASSERT_TRUE(WaitUntil([&] { return wired.accepts == 1; }));
  {
    RawPeer quick(wired.Port());  // connects and closes at once
  }
  ASSERT_TRUE(WaitUntil([&] { return wired.closes == 1; }));
  for (int round = 0; round < 5; ++round) {
    // One at a time: a plain connect waits on this thread, and the queue holds only five.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 10; ++i) {
      peers.push_back(std::make_unique<RawPeer>(wired.Port()));
      const int expected = 2 + 10 * round + i + 1;
      ASSERT_TRUE(WaitUntil([&] { return wired.accepts == expected; }));
    }
    EXPECT_EQ(wired.list.Count(), 1 + 10);
    for (auto& peer : peers) peer->Send("1Paused");
    peers.clear();
    ASSERT_TRUE(WaitUntil([&] { return wired.server.ConnectionCount() == 1; }));
    EXPECT_TRUE(wired.RowsMatchConnections());
  }
  EXPECT_EQ(wired.list.Count(), 1);
  EXPECT_EQ(wired.closes, 51);
  EXPECT_TRUE(wired.Errors().empty());
  // The member that stayed is unaffected.
  stayer.Send("0127.0.0.1: still here");
  std::string arrived;
  ASSERT_TRUE(WaitUntil([&] {
    arrived += stayer.Arrived();
    return arrived == "0127.0.0.1: still here";
  }));
}

// A peer that sends chat and never reads: every line comes back to it too, so its queue on the
// server only grows. Once it is full the connection goes as if the peer had closed it: its row
// goes, and the other members carry on.
TEST(SyncServerWire, PeerThatSendsChatAndNeverReadsIsDroppedLikeADisconnect) {
  WiredServer wired;
  RawPeer reader(wired.Port(), "127.0.0.2", 4 * 1024 * 1024);
  ASSERT_TRUE(WaitUntil([&] { return wired.accepts == 1; }));
  RawPeer talker(wired.Port(), "127.0.0.3", 4096);
  ASSERT_TRUE(WaitUntil([&] { return wired.accepts == 2; }));
  ASSERT_EQ(wired.Column(kColumnAddress), (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
  // The server's own buffers for the talker kept small, so that its queue fills soon.
  const SyncSocket talkerConnection = wired.server.Connection(1);
  const int small = 64 * 1024;
  setsockopt(talkerConnection, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small),
             sizeof small);
  // Nothing but "0": whatever one read takes of it is a chat line, passed on whole.
  std::atomic<bool> stop{false};
  std::atomic<size_t> sent{0};
  std::thread sender([&] {
    const std::string zeros(64 * 1024, '0');
    while (!stop) {
      const int count = send(talker.Socket(), zeros.data(), static_cast<int>(zeros.size()), 0);
      if (count <= 0) return;  // reset by the server
      sent += static_cast<size_t>(count);
    }
  });
  size_t relayed = 0;
  std::string tail;
  const auto read = [&] {
    const std::string arrived = reader.Arrived();
    relayed += arrived.size();
    tail += arrived;
    if (tail.size() > 64) tail.erase(0, tail.size() - 64);
  };
  const bool dropped = WaitUntil([&] {
    read();
    return wired.closes == 1;
  });
  stop = true;
  shutdown(talker.Socket(), SD_BOTH);
  sender.join();
  ASSERT_TRUE(dropped) << sent << " bytes sent, " << relayed << " relayed to the reader";
  EXPECT_GT(sent, kSendQueueLimit);
  EXPECT_EQ(wired.Column(kColumnAddress), std::vector<std::string>{"127.0.0.2"});
  EXPECT_EQ(wired.server.ConnectionCount(), 1u);
  EXPECT_TRUE(wired.Errors().empty());
  // The reader is still a member: its own line comes back to it after everything relayed.
  reader.Send("0127.0.0.2: still here");
  ASSERT_TRUE(WaitUntil([&] {
    read();
    return tail.size() >= 22 && tail.substr(tail.size() - 22) == "0127.0.0.2: still here";
  })) << relayed << " relayed";
  EXPECT_EQ(wired.server.ConnectionCount(), 1u);
}

}  // namespace
