// The server role: rows by peer address, relays, broadcasts, trackers, Kick, role on and off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tandemix/core/SyncServerRole.h"
#include "tandemix/tests/SyncFakes.h"

namespace {

struct ServerRig {
  // The journal is declared first so it exists before the fakes that hold references to it are
  // built.
  Journal journal;
  FakeServerSocket server{journal};
  FakeClientSocket client{journal};
  FakeClientList list;
  FakePrompts prompts{journal};
  FakeView view{journal};
  SyncOptions options;
  TOpenDialog selectDlg = MakeSelectDlg();
  LocalAddressCache localAddress{[this] { return client.LocalAddress(); }};
  SyncServerRole role{{server, client, list, prompts, view, localAddress}, options, selectDlg};

  // The role is on: the own copy connected to the address looked up then.
  ServerRig() {
    options.Server = true;
    server.state = ssOpen;
    client.localAddress = "10.0.0.1";
    localAddress.Refresh();
  }

  // Accepts a connection from the address the way the server socket reports it.
  SyncSocket Accept(const std::string& address) {
    // The row comes from ServerAccept alone; adding the connection does not notify the role.
    const SyncSocket socket = server.AddConnection(address);
    role.ServerAccept(socket);
    return socket;
  }
  Journal Receive(SyncSocket socket, const std::string& text) {
    // Cleared first, so the returned journal holds only what this one read caused.
    journal.clear();
    // The socket must still be connected: Find returns null once it has been removed.
    server.Find(socket)->incoming = text;
    role.ServerRead(socket);
    return journal;
  }
  std::vector<std::string> Column(ClientColumn column) {
    std::vector<std::string> texts;
    for (const auto& row : list.rows) texts.push_back(row.at(column));
    return texts;
  }
};

// The journal line FakeServerSocket::Write leaves for that socket and text.
std::string W(SyncSocket socket, const std::string& text) {
  return "write " + std::to_string(socket) + " " + text;
}

TEST(SyncServerRole, AcceptAddsARowWithThePeerAddressAndStartingTexts) {
  ServerRig rig;
  rig.Accept("10.0.0.1");
  rig.Accept("10.0.0.7");
  EXPECT_EQ(rig.list.rows, (std::vector<FakeClientList::Row>{
                               {"10.0.0.1", "100%", "Center", "Connect"},
                               {"10.0.0.7", "100%", "Center", "Connect"}}));
  // Accepting writes nothing to the peer; only list rows change, and the list has no journal.
  EXPECT_TRUE(rig.journal.empty());
}

TEST(SyncServerRole, ChatIsPassedOnWholeToEveryConnectionInListOrder) {
  ServerRig rig;
  const SyncSocket own = rig.Accept("10.0.0.1");
  const SyncSocket a = rig.Accept("10.0.0.2");
  const SyncSocket b = rig.Accept("10.0.0.3");
  const std::string line = "010.0.0.2: hello";
  // The line goes back unchanged to every connection in list order, the sender and the server's
  // own connection included.
  EXPECT_EQ(rig.Receive(a, line), (Journal{W(own, line), W(a, line), W(b, line)}));
}

TEST(SyncServerRole, StatusGoesToEveryRowOfTheSendersAddress) {
  ServerRig rig;
  const SyncSocket own = rig.Accept("10.0.0.1");
  const SyncSocket first = rig.Accept("10.0.0.5");
  rig.Accept("10.0.0.9");
  const SyncSocket second = rig.Accept("10.0.0.5");
  rig.Receive(second, "1Music Selected");
  EXPECT_EQ(rig.Column(kColumnStatus),
            (std::vector<std::string>{"Connect", "Music Selected", "Connect", "Music Selected"}));
  rig.Receive(first, "1Synchronized");
  rig.Receive(own, "1Stopped");
  EXPECT_EQ(rig.Column(kColumnStatus),
            (std::vector<std::string>{"Stopped", "Synchronized", "Connect", "Synchronized"}));
}

TEST(SyncServerRole, StatusFromAnAddressWithoutARowChangesNothing) {
  ServerRig rig;
  rig.Accept("10.0.0.1");
  const SyncSocket stray = rig.server.AddConnection("10.0.0.8");  // no row
  // The read causes no journal line and changes no row.
  EXPECT_TRUE(rig.Receive(stray, "1Playing").empty());
  EXPECT_EQ(rig.Column(kColumnStatus), std::vector<std::string>{"Connect"});
}

// Codes the server does not act on are dropped silently; only a read whose first character is not
// a digit shows an error, and even that keeps the row and the connection.
TEST(SyncServerRole, OtherCodesAreIgnoredAndMalformedReadsShowTheError) {
  const struct {
    std::string text;
    Journal effects;
  } cases[] = {
      {"3", {}},
      {"4", {}},
      {"5", {}},
      {"6c:\\a.mp3", {}},
      {"70:100;", {}},
      {"2", {}},
      {"9zz", {}},
      {"", {"error '' is not a valid integer value"}},
      {"x", {"error 'x' is not a valid integer value"}},
      {"\x7F", {"error '\x7F' is not a valid integer value"}},
  };
  for (const auto& c : cases) {
    ServerRig rig;
    const SyncSocket socket = rig.Accept("10.0.0.4");
    EXPECT_EQ(rig.Receive(socket, c.text), c.effects) << c.text;
    EXPECT_EQ(rig.list.rows.size(), 1u);
    EXPECT_EQ(rig.Column(kColumnStatus), std::vector<std::string>{"Connect"});
    EXPECT_EQ(rig.server.connections.size(), 1u);
  }
}

TEST(SyncServerRole, BadReadsWhileAnErrorBoxIsOpenAreDroppedWithoutABoxOfTheirOwn) {
  ServerRig rig;
  const SyncSocket a = rig.Accept("10.0.0.4");
  const SyncSocket b = rig.Accept("10.0.0.5");
  int nested = 0;
  rig.prompts.whileErrorShows = [&] {
    // The hook runs only for the first box; the second Receive below opens a box again, and this
    // stops the hook from feeding it.
    if (nested++ > 0) return;
    for (int i = 0; i < 100; ++i) {
      rig.server.Find(b)->incoming = "x";
      rig.role.ServerRead(b);
    }
    rig.server.Find(b)->incoming = "1Paused";
    rig.role.ServerRead(b);
  };
  // A hundred bad reads during the open box show no box of their own, while the good status read
  // is still applied to row 1.
  EXPECT_EQ(rig.Receive(a, "?"), Journal{"error '?' is not a valid integer value"});
  EXPECT_EQ(rig.list.rows[1][kColumnStatus], "Paused");
  // Once the first box has closed, a bad read shows a box again.
  EXPECT_EQ(rig.Receive(a, "!"), Journal{"error '!' is not a valid integer value"});
}

TEST(SyncServerRole, CloseRemovesTheFirstRowOfTheAddressAndTheConnection) {
  ServerRig rig;
  rig.Accept("10.0.0.1");
  const SyncSocket first = rig.Accept("10.0.0.5");
  const SyncSocket second = rig.Accept("10.0.0.5");
  const SyncSocket third = rig.Accept("10.0.0.5");
  // Tell the three rows apart.
  rig.list.rows[1][kColumnStatus] = "a";
  rig.list.rows[2][kColumnStatus] = "b";
  rig.list.rows[3][kColumnStatus] = "c";
  rig.journal.clear();
  rig.role.ServerClose(second);
  EXPECT_EQ(rig.journal, Journal{"disconnect " + std::to_string(second)});
  EXPECT_EQ(rig.Column(kColumnStatus), (std::vector<std::string>{"Connect", "b", "c"}));
  ASSERT_EQ(rig.server.connections.size(), 3u);
  EXPECT_EQ(rig.server.connections[1].socket, first);
  EXPECT_EQ(rig.server.connections[2].socket, third);
}

TEST(SyncServerRole, RowsFollowConnectionsThroughAcceptsAndCloses) {
  ServerRig rig;
  std::vector<SyncSocket> sockets;
  // Fifty connections over three addresses, so each address has many rows; closing the even ones
  // and then the odd ones must keep rows and connections equal at every stage.
  for (int i = 0; i < 50; ++i) sockets.push_back(rig.Accept("10.0.0." + std::to_string(i % 3)));
  for (size_t i = 0; i < sockets.size(); i += 2) rig.role.ServerClose(sockets[i]);
  EXPECT_EQ(rig.list.rows.size(), rig.server.connections.size());
  for (size_t i = 1; i < sockets.size(); i += 2) rig.role.ServerClose(sockets[i]);
  EXPECT_TRUE(rig.list.rows.empty());
  EXPECT_TRUE(rig.server.connections.empty());
}

TEST(SyncServerRole, CommandsGoToEveryConnectionIncludingTheOwn) {
  const struct {
    void (SyncServerRole::*click)();
    const char* message;
  } cases[] = {
      {&SyncServerRole::SyncBtnClick, "4"},
      {&SyncServerRole::PlayPauseBtnClick, "3"},
      {&SyncServerRole::StopBtnClick, "5"},
  };
  for (const auto& c : cases) {
    ServerRig rig;
    const SyncSocket a = rig.Accept("10.0.0.1");
    const SyncSocket b = rig.Accept("10.0.0.2");
    const SyncSocket d = rig.Accept("10.0.0.2");
    (rig.role.*c.click)();
    // Two connections from the same address both get the command; sending goes by connection, not
    // by row.
    EXPECT_EQ(rig.journal, (Journal{W(a, c.message), W(b, c.message), W(d, c.message)}));
  }
}

TEST(SyncServerRole, SelectMusicBrowsesTheOwnSharesUnlessSuggestMusic) {
  const struct {
    bool suggest, choose;
    std::string initialDir;
    bool sent;
  } cases[] = {
      {false, true, "\\\\SERVERPC", true},
      {false, false, "\\\\SERVERPC", false},
      {true, true, "d:\\before", true},
  };
  for (const auto& c : cases) {
    ServerRig rig;
    rig.options.SuggestMusic = c.suggest;
    rig.prompts.chooseFile = c.choose;
    rig.prompts.chosenFile = "\\\\SERVERPC\\music\\song.mp3";
    rig.selectDlg.InitialDir = "d:\\before";
    const SyncSocket a = rig.Accept("10.0.0.1");
    const SyncSocket b = rig.Accept("10.0.0.2");
    rig.role.SelectBtnClick();
    EXPECT_EQ(rig.prompts.lastShown.InitialDir, c.initialDir);
    EXPECT_EQ(rig.prompts.lastShown.Title, "Select Music");
    EXPECT_EQ(rig.prompts.lastShown.Filter, "MP3 file (*.mp3)|*.mp3|Any file (*.*)|*.*");
    Journal expected = {"dialog Select Music"};
    if (c.sent) {
      expected.push_back(W(a, "6\\\\SERVERPC\\music\\song.mp3"));
      expected.push_back(W(b, "6\\\\SERVERPC\\music\\song.mp3"));
    }
    EXPECT_EQ(rig.journal, expected);
  }
}

TEST(SyncServerRole, TrackersSetTheSelectedRowAndSendToEveryConnectionOfItsAddress) {
  ServerRig rig;
  rig.Accept("10.0.0.1");
  const SyncSocket first = rig.Accept("10.0.0.5");
  rig.Accept("10.0.0.6");
  const SyncSocket second = rig.Accept("10.0.0.5");
  rig.list.selected = 3;

  rig.role.VolumeTrackerChange(30, 150);
  EXPECT_EQ(rig.journal, (Journal{W(first, "730:150;"), W(second, "730:150;")}));
  EXPECT_EQ(rig.list.rows[3], (FakeClientList::Row{"10.0.0.5", "70%", "50% Right", "Connect"}));
  // The other row of the address keeps its texts: only the selected row shows the change.
  EXPECT_EQ(rig.list.rows[1], (FakeClientList::Row{"10.0.0.5", "100%", "Center", "Connect"}));

  rig.journal.clear();
  rig.role.BalanceTrackerChange(0, 0);  // the volume column is left as it was
  EXPECT_EQ(rig.journal, (Journal{W(first, "70:0;"), W(second, "70:0;")}));
  // A balance of 0 reads "100% Left".
  EXPECT_EQ(rig.list.rows[3], (FakeClientList::Row{"10.0.0.5", "70%", "100% Left", "Connect"}));
}

TEST(SyncServerRole, TrackersDoNothingWithoutASelectedRowOrOutsideTheRole) {
  const struct {
    bool server;
    int selected;
  } cases[] = {{true, -1}, {false, 0}, {false, -1}};
  for (const auto& c : cases) {
    ServerRig rig;
    rig.Accept("10.0.0.5");
    rig.options.Server = c.server;
    rig.list.selected = c.selected;
    rig.role.VolumeTrackerChange(30, 150);
    rig.role.BalanceTrackerChange(30, 150);
    EXPECT_TRUE(rig.journal.empty());
    EXPECT_EQ(rig.list.rows[0], (FakeClientList::Row{"10.0.0.5", "100%", "Center", "Connect"}));
  }
}

TEST(SyncServerRole, KickIsOfferedForAnySelectedRowButTheOwn) {
  const struct {
    int selected;
    bool enabled;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {2, true}};
  for (const auto& c : cases) {
    ServerRig rig;
    rig.Accept("10.0.0.1");  // the server's own copy
    rig.Accept("10.0.0.2");
    rig.Accept("10.0.0.3");
    rig.list.selected = c.selected;
    EXPECT_EQ(rig.role.PopupMenu1Popup(), c.enabled) << c.selected;
  }
}

TEST(SyncServerRole, KickClosesTheLastConnectionOfTheAddressAndDeletesTheSelectedRow) {
  ServerRig rig;
  rig.Accept("10.0.0.1");
  const SyncSocket first = rig.Accept("10.0.0.5");
  const SyncSocket other = rig.Accept("10.0.0.6");
  const SyncSocket last = rig.Accept("10.0.0.5");
  rig.list.selected = 1;
  rig.journal.clear();
  rig.role.mipKickClick();
  // The last connection of the selected row's address is closed, not the first, while the row
  // deleted is the selected one.
  EXPECT_EQ(rig.journal, Journal{"disconnect " + std::to_string(last)});
  EXPECT_EQ(rig.Column(kColumnAddress),
            (std::vector<std::string>{"10.0.0.1", "10.0.0.6", "10.0.0.5"}));
  ASSERT_EQ(rig.server.connections.size(), 3u);
  EXPECT_EQ(rig.server.connections[1].socket, first);
  EXPECT_EQ(rig.server.connections[2].socket, other);
}

TEST(SyncServerRole, KickOfARowWithoutConnectionDeletesOnlyTheRow) {
  ServerRig rig;
  rig.Accept("10.0.0.1");
  // Added straight to the list with no connection behind it, so there is nothing to close.
  rig.list.Add("10.0.0.9", "100%", "Center", "Connect");
  rig.list.selected = 1;
  rig.role.mipKickClick();
  EXPECT_TRUE(rig.journal.empty());
  EXPECT_EQ(rig.list.rows.size(), 1u);
  EXPECT_EQ(rig.server.connections.size(), 1u);
}

// However the command arrives (an accelerator, a message, another menu), not just the popup.
TEST(SyncServerRole, KickDoesNothingForTheOwnRow) {
  // Kick is refused for no selection and for the own row even when called directly, not only
  // through the popup.
  ServerRig rig;
  const SyncSocket own = rig.Accept("10.0.0.1");
  rig.Accept("10.0.0.2");
  for (int selected : {-1, 0}) {
    rig.list.selected = selected;
    rig.journal.clear();
    rig.role.mipKickClick();
    EXPECT_TRUE(rig.journal.empty()) << selected;
    EXPECT_EQ(rig.Column(kColumnAddress), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    ASSERT_EQ(rig.server.connections.size(), 2u);
    EXPECT_EQ(rig.server.connections[0].socket, own);
  }
}

// The own row is the address the own copy connected to when the role came on, even if the
// machine's address has changed since.
TEST(SyncServerRole, LocalAddressIsLookedUpWhenTheRoleChangesOnly) {
  // The role is switched on from off, so exactly one address lookup is expected.
  ServerRig rig;
  rig.options.Server = false;
  rig.server.state = ssClosed;
  rig.client.localAddress = "10.0.0.1";
  const int before = rig.client.lookups;
  rig.role.ServerBtnClick();
  EXPECT_EQ(rig.client.lookups, before + 1);
  rig.Accept("10.0.0.1");
  rig.Accept("10.0.0.2");
  // After the address changes, row 0 still counts as the own row: the popup refuses it and Kick
  // leaves both rows.
  rig.client.localAddress = "10.0.0.77";
  for (int i = 0; i < 20; ++i) {
    rig.list.selected = i % 2;
    EXPECT_EQ(rig.role.PopupMenu1Popup(), i % 2 == 1);
    rig.role.ClientListClick();
  }
  rig.list.selected = 0;
  rig.role.mipKickClick();
  EXPECT_EQ(rig.list.rows.size(), 2u);
  EXPECT_EQ(rig.client.lookups, before + 1);
}

TEST(SyncServerRole, RoleOnListensAndConnectsTheOwnClientEvenWhenListeningFails) {
  // Listening failing does not stop the own client from connecting to the looked-up address, or
  // the role from being marked on.
  for (bool listenFails : {false, true}) {
    ServerRig rig;
    rig.options.Server = false;
    rig.server.state = ssClosed;
    rig.server.listenFails = listenFails;
    rig.client.localAddress = "10.0.0.1";
    rig.role.ServerBtnClick();
    EXPECT_EQ(rig.journal,
              (Journal{"server open", "client host 10.0.0.1", "client open", "update"}));
    EXPECT_TRUE(rig.options.Server);
    EXPECT_EQ(rig.server.State(), listenFails ? ssClosed : ssOpen);
  }
}

TEST(SyncServerRole, RoleOffClosesTheListenerAndTheOwnClientOnly) {
  ServerRig rig;
  rig.Accept("10.0.0.1");
  rig.Accept("10.0.0.2");
  rig.Accept("10.0.0.3");
  rig.journal.clear();
  rig.role.ServerBtnClick();
  // Turning off closes the listener and the own client and clears the chat; accepted connections
  // and their rows are left in place.
  EXPECT_EQ(rig.journal,
            (Journal{"server close", "clear chat", "client close", "update"}));
  EXPECT_FALSE(rig.options.Server);
  EXPECT_EQ(rig.server.connections.size(), 3u);
  EXPECT_EQ(rig.list.rows.size(), 3u);
}

TEST(SyncServerRole, ErrorIsShownAndListClickRefreshes) {
  ServerRig rig;
  rig.role.ServerError("Address already in use");
  rig.role.ClientListClick();
  // The error goes straight to the error box, and a list click only refreshes the controls.
  EXPECT_EQ(rig.journal, (Journal{"error Address already in use", "update"}));
}

}  // namespace
