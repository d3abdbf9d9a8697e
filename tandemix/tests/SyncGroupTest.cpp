// Three copies joined by a simulated network: the server role and the client roles together.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/PlayerMessages.h"
#include "tandemix/core/SyncClientRole.h"
#include "tandemix/core/SyncServerRole.h"
#include "tandemix/tests/SyncFakes.h"

namespace {

// Delivers socket events one at a time, in the order they were caused.
struct Network {
  // Events run first in, first out; an event may post more, and those go to the back of the same
  // queue.
  std::deque<std::function<void()>> pending;
  void Post(std::function<void()> event) { pending.push_back(std::move(event)); }
  void Run() {
    // Events posted while running are handled in the same Run. The guard ends a Run after 10000
    // events, leaving any others pending.
    for (int guard = 0; guard < 10000 && !pending.empty(); ++guard) {
      auto event = std::move(pending.front());
      pending.pop_front();
      event();
    }
  }
};

// The player's side of the window messages: playlist, play state and position.
struct ModelPlayer : PlayerWindow {
  // Collects the characters posted one at a time until a zero ends the string.
  std::string building;
  std::string playlist;
  std::string state = "stopped";
  // Stays -1 until a Send with lParam 106 stores its wParam, so a test can tell "never positioned"
  // from a rewind to 0.
  int position = -1;

  PlayerHandle Find() override { return 1; }
  int32_t Send(PlayerHandle, uint32_t message, uint32_t wParam, int32_t lParam) override {
    // Answers the version query for any wParam, unlike FakePlayerWindow, which also needs wParam
    // 0. All other sends return 0.
    if (message == host::kMsgPlayer && lParam == 0) return 0x16AF;  // v1.60
    if (message == host::kMsgPlayer && lParam == 101) playlist.clear();
    if (message == host::kMsgPlayer && lParam == 106) position = static_cast<int>(wParam);
    if (message == host::kMsgCommand && wParam == host::kCmdPlay) state = "playing";
    // Pause only turns playing into paused; pausing while paused or stopped leaves the state as it
    // is.
    if (message == host::kMsgCommand && wParam == host::kCmdPause && state == "playing") state = "paused";
    if (message == host::kMsgCommand && wParam == host::kCmdStop) state = "stopped";
    return 0;
  }
  void Post(PlayerHandle, uint32_t message, uint32_t wParam, int32_t lParam) override {
    if (message != host::kMsgPlayer || lParam != 100) return;
    // Example: posts of 'a', 'b' and then 0 set playlist to "ab" and empty building. Posts with
    // another message or lParam are ignored.
    if (wParam == 0) {
      playlist = building;
      building.clear();
    } else {
      building += static_cast<char>(wParam);
    }
  }
};

// NetServer and NetClient keep Copy pointers and call its roles, so their bodies that reach into
// Copy are defined after it.
struct Copy;

// The listening side on the server copy; connections are matched to the copies they came from.
struct NetServer : SyncServerSocket {
  struct Link {
    SyncSocket socket;
    // The copy whose client opened this link; its address is reported as the peer address and its
    // client receives writes.
    Copy* peer;
    std::string incoming;
  };
  Network& network;
  Copy& owner;
  std::vector<Link> links;
  int state = ssClosed;
  // NetClient::Open draws socket numbers from the listener it connects to, so numbers are unique
  // per server copy, starting at 500.
  SyncSocket next = 500;

  NetServer(Network& n, Copy& o) : network(n), owner(o) {}
  Link* Find(SyncSocket socket) {
    for (Link& link : links) {
      if (link.socket == socket) return &link;
    }
    return nullptr;
  }
  int State() override { return state; }
  // Listening always succeeds in this network; NetClient::Open refuses hosts whose server state is
  // not ssOpen.
  void Open() override { state = ssOpen; }
  void Close() override { state = ssClosed; }
  size_t ConnectionCount() override { return links.size(); }
  SyncSocket Connection(size_t index) override { return links.at(index).socket; }
  std::string PeerAddress(SyncSocket socket) override;
  std::string Read(SyncSocket socket) override {
    Link* link = Find(socket);
    std::string text;
    if (link) text.swap(link->incoming);
    return text;
  }
  void Write(SyncSocket socket, const std::string& bytes) override;
  void Disconnect(SyncSocket socket) override;
  std::string LocalHostName() override { return "SERVERPC"; }
};

struct NetClient : SyncClientSocket {
  Network& network;
  Copy& owner;
  // Maps an address to the copy at it; each Copy adds itself on construction, and Open looks hosts
  // up here.
  std::map<std::string, Copy*>& machines;
  std::string host;
  int state = ssClosed;
  std::string incoming;
  // Points to the copy connected to, and is null when closed; socket is the number that copy's
  // listener assigned to this connection.
  Copy* server = nullptr;
  SyncSocket socket = 0;

  NetClient(Network& n, Copy& o, std::map<std::string, Copy*>& m) : network(n), owner(o), machines(m) {}
  int State() override { return state; }
  void SetHost(const std::string& text) override { host = text; }
  void Open() override;
  void Close() override;
  std::string Read() override {
    std::string text;
    text.swap(incoming);
    return text;
  }
  void Write(const std::string& bytes) override;
  std::string LocalAddress() override;
};

// One machine with a copy of the program and its player.
struct Copy {
  // Members are built in declaration order, so the journal, player and sockets exist before the
  // fakes, the cache and the roles that take references to them.
  std::string address;
  Journal journal;
  ModelPlayer player;
  TWinAmp winAmp{player};
  FakePrompts prompts{journal};
  // Given only to FakeShell, so a shell start can mark it present; both roles reach the player
  // through winAmp.
  FakePlayerWindow unusedWindow{journal};
  FakeShell shell{journal, unusedWindow};
  FakeWaveOut waveOut{journal};
  FakeView view{journal};
  FakeClientList list;
  SyncOptions options;
  TOpenDialog selectDlg = MakeSelectDlg();
  NetServer server;
  NetClient client;
  // The cache's lookup returns this copy's own address, through NetClient::LocalAddress.
  LocalAddressCache localAddress{[this] { return client.LocalAddress(); }};
  SyncClientRole clientRole{{client, winAmp, prompts, shell, waveOut, view, localAddress}, options,
                            selectDlg};
  SyncServerRole serverRole{{server, client, list, prompts, view, localAddress}, options, selectDlg};

  Copy(const std::string& a, Network& network, std::map<std::string, Copy*>& machines)
      : address(a), server(network, *this), client(network, *this, machines) {
    // Registers the address so other copies' NetClient::Open can find this one; the map keeps a
    // raw pointer, so the Copy must stay where it is.
    machines[a] = this;
  }
  std::vector<std::string> Column(ClientColumn column) {
    std::vector<std::string> texts;
    for (const auto& row : list.rows) texts.push_back(row.at(column));
    return texts;
  }
};

std::string NetServer::PeerAddress(SyncSocket socket) {
  Link* link = Find(socket);
  // Rows on the server show the address of the copy that connected, with no separate address per
  // link.
  return link ? link->peer->address : std::string();
}

void NetServer::Write(SyncSocket socket, const std::string& bytes) {
  Link* link = Find(socket);
  if (!link) return;
  Copy* peer = link->peer;
  network.Post([peer, bytes] {
    // Checked at delivery: bytes reaching a client that closed after the write are dropped.
    if (peer->client.state != ssOpen) return;
    peer->client.incoming += bytes;
    // Each delivery appends and then reads at once, so the client role sees one write per read.
    peer->clientRole.ClientRead();
  });
}

void NetServer::Disconnect(SyncSocket socket) {
  for (size_t i = 0; i < links.size(); ++i) {
    if (links[i].socket != socket) continue;
    Copy* peer = links[i].peer;
    // The link is removed at once, so the server stops seeing the connection before the client
    // learns of it.
    links.erase(links.begin() + static_cast<long>(i));
    network.Post([peer, socket] {
      // Closes the client only if it still holds this socket and is open, so a client that has
      // meanwhile closed, or reconnected under another number, is left alone.
      if (peer->client.socket == socket && peer->client.state == ssOpen) peer->clientRole.ClientClose();
    });
    return;
  }
}

void NetClient::Open() {
  auto it = machines.find(host);
  // An unknown host or a copy that is not listening fails at once, calling ClientError
  // synchronously with no event posted.
  if (it == machines.end() || it->second->server.state != ssOpen) {
    state = ssClosed;
    owner.clientRole.ClientError("Host not found");
    return;
  }
  state = ssConnecting;
  server = it->second;
  NetServer& listener = server->server;
  socket = listener.next++;
  const SyncSocket accepted = socket;
  Copy* self = &owner;
  Copy* at = server;
  // Delivered as one event: the link and ServerAccept come first, so the row exists before
  // ClientConnect runs and anything the client sends on connect has a row to land on.
  network.Post([self, at, accepted] {
    at->server.links.push_back({accepted, self, std::string()});
    at->serverRole.ServerAccept(accepted);
    self->client.state = ssOpen;
    self->clientRole.ClientConnect();
  });
}

void NetClient::Close() {
  // Only an open client tells the server; the state is reset either way.
  if (state == ssOpen && server) {
    Copy* at = server;
    const SyncSocket closed = socket;
    network.Post([at, closed] {
      // Skipped if the link is already gone, for example after the server's own Disconnect, so
      // ServerClose runs at most once per link.
      if (at->server.Find(closed)) at->serverRole.ServerClose(closed);
    });
  }
  state = ssClosed;
  server = nullptr;
}

void NetClient::Write(const std::string& bytes) {
  // Writes while connecting or closed are dropped, because the link is only added when the accept
  // event runs.
  if (state != ssOpen || !server) return;
  Copy* at = server;
  const SyncSocket from = socket;
  network.Post([at, from, bytes] {
    NetServer::Link* link = at->server.Find(from);
    if (!link) return;
    link->incoming += bytes;
    at->serverRole.ServerRead(from);
  });
}

std::string NetClient::LocalAddress() { return owner.address; }

// Three copies with fixed addresses, the first acting as server. Members are built in order, so
// every copy is in machines before the constructor connects them.
struct Group {
  Network network;
  std::map<std::string, Copy*> machines;
  Copy server{"10.0.0.1", network, machines};
  Copy a{"10.0.0.2", network, machines};
  Copy b{"10.0.0.3", network, machines};

  Group() {
    // Running the network between the steps lets the server's own client finish connecting first,
    // so its row comes first and a and b follow in click order.
    server.serverRole.ServerBtnClick();
    network.Run();
    a.clientRole.ConnectBtnClick("10.0.0.1");
    b.clientRole.ConnectBtnClick("10.0.0.1");
    network.Run();
  }
  std::vector<Copy*> All() { return {&server, &a, &b}; }
};

TEST(SyncGroup, RoleOnListsTheOwnCopyFirstAndEveryClientInConnectOrder) {
  Group group;
  EXPECT_EQ(group.server.Column(kColumnAddress),
            (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(group.server.Column(kColumnStatus),
            (std::vector<std::string>{"Connect", "Connect", "Connect"}));
  // The server copy's own client is connected too, as are both others.
  for (Copy* copy : group.All()) EXPECT_EQ(copy->client.State(), ssOpen) << copy->address;
}

TEST(SyncGroup, CommandsReachEveryPlayerAndEveryRowShowsTheReport) {
  Group group;
  const std::string path = "\\\\SERVERPC\\music\\song.mp3";
  group.server.prompts.chosenFile = path;
  // Each step is one button on the server copy, the play state every player should then be in, and
  // the status every row should then show.
  const struct {
    std::function<void(SyncServerRole&)> click;
    std::string state;
    std::string status;
  } steps[] = {
      {[](SyncServerRole& r) { r.SelectBtnClick(); }, "stopped", "Music Selected"},
      {[](SyncServerRole& r) { r.SyncBtnClick(); }, "paused", "Synchronized"},
      {[](SyncServerRole& r) { r.PlayPauseBtnClick(); }, "playing", "Playing"},
      {[](SyncServerRole& r) { r.PlayPauseBtnClick(); }, "paused", "Paused"},
      {[](SyncServerRole& r) { r.StopBtnClick(); }, "stopped", "Stopped"},
  };
  for (const auto& step : steps) {
    step.click(group.server.serverRole);
    group.network.Run();
    for (Copy* copy : group.All()) {
      EXPECT_EQ(copy->player.playlist, path) << copy->address;
      // The playlist is checked at every step: after selection, no command should change or reload
      // it.
      EXPECT_EQ(copy->player.state, step.state) << copy->address << " " << step.status;
    }
    EXPECT_EQ(group.server.Column(kColumnStatus),
              (std::vector<std::string>(3, step.status)));
  }
  // Synchronising rewound every player to the start; only the clients were asked first.
  for (Copy* copy : group.All()) EXPECT_EQ(copy->player.position, 0) << copy->address;
  EXPECT_EQ(std::count(group.server.journal.begin(), group.server.journal.end(),
                       "ask Is WinAmp ready to play?"), 0);
  EXPECT_EQ(std::count(group.a.journal.begin(), group.a.journal.end(),
                       "ask Is WinAmp ready to play?"), 1);
}

TEST(SyncGroup, ChatLineComesBackToEveryCopyIncludingTheSender) {
  Group group;
  EXPECT_TRUE(group.a.clientRole.MessageBtnClick("hello"));
  group.network.Run();
  for (Copy* copy : group.All()) {
    EXPECT_EQ(copy->view.chat, std::vector<std::string>{"10.0.0.2: hello"}) << copy->address;
  }
}

TEST(SyncGroup, SoundForOneRowChangesOnlyThatMachine) {
  Group group;
  group.server.list.selected = 2;
  group.server.serverRole.VolumeTrackerChange(30, 100);
  group.network.Run();
  // The same value sits in the low and the high 16 bits, and it is expected on both of the two
  // default devices.
  const uint32_t level = 45874u | (45874u << 16);
  EXPECT_EQ(group.b.waveOut.volumes[0], level);
  EXPECT_EQ(group.b.waveOut.volumes[1], level);
  EXPECT_EQ(group.a.waveOut.volumes[0], 0xFFFFFFFFu);
  EXPECT_EQ(group.server.waveOut.volumes[0], 0xFFFFFFFFu);
  EXPECT_EQ(group.server.list.rows[2],
            (FakeClientList::Row{"10.0.0.3", "70%", "Center", "Sound Changed"}));
  EXPECT_EQ(group.server.list.rows[1][kColumnStatus], "Connect");
}

TEST(SyncGroup, KickClosesThatClientAndItsRowGoes) {
  Group group;
  group.server.list.selected = 0;
  // Row 0 is the server's own copy, so Kick is not offered there.
  EXPECT_FALSE(group.server.serverRole.PopupMenu1Popup());
  group.server.list.selected = 1;
  ASSERT_TRUE(group.server.serverRole.PopupMenu1Popup());
  group.server.serverRole.mipKickClick();
  group.network.Run();
  EXPECT_EQ(group.server.Column(kColumnAddress), (std::vector<std::string>{"10.0.0.1", "10.0.0.3"}));
  EXPECT_EQ(group.server.server.ConnectionCount(), 2u);
  // The client closes because of the posted ClientClose from NetServer::Disconnect, which only
  // runs once the network does.
  EXPECT_EQ(group.a.client.State(), ssClosed);
  EXPECT_EQ(group.b.client.State(), ssOpen);
}

TEST(SyncGroup, RoleOffEndsOnlyTheOwnConnection) {
  Group group;
  group.server.serverRole.ServerBtnClick();
  group.network.Run();
  // Only the server's own connection and its row go; the listener is closed but existing links
  // stay.
  EXPECT_EQ(group.server.Column(kColumnAddress), (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(group.a.client.State(), ssOpen);
  EXPECT_EQ(group.b.client.State(), ssOpen);
  // Chat from them is still passed on.
  group.b.clientRole.MessageBtnClick("still here");
  group.network.Run();
  EXPECT_EQ(group.a.view.chat, std::vector<std::string>{"10.0.0.3: still here"});
}

}  // namespace
