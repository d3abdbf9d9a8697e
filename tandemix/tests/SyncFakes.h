// Fakes of the platform interfaces the sync roles use, all writing to one shared journal.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/PlayerMessages.h"
#include "tandemix/core/ClientList.h"
#include "tandemix/core/PlayerWindow.h"
#include "tandemix/core/ShellStarter.h"
#include "tandemix/core/SocketState.h"
#include "tandemix/core/SyncClientSocket.h"
#include "tandemix/core/SyncServerSocket.h"
#include "tandemix/core/SyncView.h"
#include "tandemix/core/UserPrompts.h"
#include "tandemix/core/WaveOutDevices.h"

// What the fakes were asked to do, in order, as short readable lines.
using Journal = std::vector<std::string>;

// A player window that answers the version query itself and journals everything else.
class FakePlayerWindow : public PlayerWindow {
 public:
  // The journal is held by reference and must outlive this fake; the other journaling fakes in
  // this header hold theirs the same way.
  explicit FakePlayerWindow(Journal& journal) : journal_(journal) {}
  // Find returns the nonzero handle 0x10 while this is true and 0 while it is false;
  // FakeShell::Open can set it back to true.
  bool present = true;
  // Send returns this word, cast to a signed 32-bit value, for the version query and for nothing
  // else.
  uint32_t versionWord = 0x16AF;  // v1.60: takes commands and seeks

  PlayerHandle Find() override { return present ? 0x10 : 0; }
  // Only kMsgPlayer with wParam 0 and lParam 0 is answered here, and it leaves no journal entry.
  // Every other Send is journaled as "send <message> <wParam> <lParam>" in decimal and returns 0.
  int32_t Send(PlayerHandle, uint32_t message, uint32_t wParam, int32_t lParam) override {
    if (message == host::kMsgPlayer && wParam == 0 && lParam == 0) {
      return static_cast<int32_t>(versionWord);
    }
    journal_.push_back("send " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                       std::to_string(lParam));
    return 0;
  }
  // The "post" prefix separates queued messages from sent ones in the journal, so a test can check
  // which path the role used.
  void Post(PlayerHandle, uint32_t message, uint32_t wParam, int32_t lParam) override {
    journal_.push_back("post " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                       std::to_string(lParam));
  }

 private:
  Journal& journal_;
};

// Open and Close move state, and Read serves queued texts in order. Only SetHost, Open, Close and
// Write leave journal lines, so a test sees connection steps and outgoing bytes but not reads or
// lookups.
class FakeClientSocket : public SyncClientSocket {
 public:
  explicit FakeClientSocket(Journal& journal) : journal_(journal) {}
  int state = ssClosed;
  std::string host;
  std::string localAddress = "10.0.0.2";
  std::deque<std::string> incoming;  // one entry per read
  // Tests set this to ssOpen or to another state to make a connect attempt look finished, pending
  // or failed without any event arriving.
  int openResult = ssConnecting;     // the state Open leaves
  // Lets a test check how often the role asks for the local address. ServerRig expects exactly one
  // lookup each time the role is switched.
  int lookups = 0;                   // calls of LocalAddress, each a name lookup

  int State() override { return state; }
  void SetHost(const std::string& text) override {
    host = text;
    journal_.push_back("client host " + text);
  }
  void Open() override {
    state = openResult;
    journal_.push_back("client open");
  }
  void Close() override {
    state = ssClosed;
    journal_.push_back("client close");
  }
  std::string Read() override {
    // Once the queue is drained, every further read returns an empty string rather than failing.
    if (incoming.empty()) return std::string();
    std::string text = incoming.front();
    incoming.pop_front();
    return text;
  }
  void Write(const std::string& bytes) override { journal_.push_back("client write " + bytes); }
  std::string LocalAddress() override {
    ++lookups;
    return localAddress;
  }

 private:
  Journal& journal_;
};

// Tests add connections by hand with AddConnection, and the role sees them only through
// ConnectionCount and Connection. Open, Close, Write and Disconnect are journaled, while
// PeerAddress, Read and LocalHostName are not.
class FakeServerSocket : public SyncServerSocket {
 public:
  struct Peer {
    SyncSocket socket;
    std::string address;
    std::string incoming;
  };

  explicit FakeServerSocket(Journal& journal) : journal_(journal) {}
  int state = ssClosed;
  bool listenFails = false;
  std::vector<Peer> connections;
  std::string hostName = "SERVERPC";

  // Adding a connection does not notify the role, so the test must call ServerAccept itself, as
  // ServerRig::Accept does. Socket numbers count up from 100 and are not reused after a
  // disconnect.
  SyncSocket AddConnection(const std::string& address) {
    const SyncSocket socket = nextSocket_++;
    connections.push_back({socket, address, std::string()});
    return socket;
  }
  // Linear search that returns the first entry with that socket, or null once the socket has been
  // disconnected.
  Peer* Find(SyncSocket socket) {
    for (Peer& c : connections) {
      if (c.socket == socket) return &c;
    }
    return nullptr;
  }

  int State() override { return state; }
  void Open() override {
    // A failed listen still journals "server open", so a test sees the attempt even though the
    // state stays ssClosed.
    state = listenFails ? ssClosed : ssOpen;
    journal_.push_back("server open");
  }
  void Close() override {
    state = ssClosed;
    journal_.push_back("server close");
  }
  size_t ConnectionCount() override { return connections.size(); }
  // at() throws std::out_of_range for an index at or past ConnectionCount.
  SyncSocket Connection(size_t index) override { return connections.at(index).socket; }
  std::string PeerAddress(SyncSocket socket) override {
    const auto* c = Find(socket);
    return c ? c->address : std::string();
  }
  std::string Read(SyncSocket socket) override {
    auto* c = Find(socket);
    if (!c) return std::string();
    std::string text;
    // Hands over everything buffered for the socket and leaves the buffer empty, so a second read
    // with no new data returns "".
    text.swap(c->incoming);
    return text;
  }
  void Write(SyncSocket socket, const std::string& bytes) override {
    // A write to a socket that is no longer in connections leaves no journal line, so writes after
    // a disconnect do not show up.
    if (!Find(socket)) return;
    journal_.push_back("write " + std::to_string(socket) + " " + bytes);
  }
  // Removes the first entry with that socket and keeps the order of the rest. An unknown socket
  // changes nothing and journals nothing.
  void Disconnect(SyncSocket socket) override {
    for (size_t i = 0; i < connections.size(); ++i) {
      if (connections[i].socket == socket) {
        connections.erase(connections.begin() + static_cast<long>(i));
        journal_.push_back("disconnect " + std::to_string(socket));
        return;
      }
    }
  }
  std::string LocalHostName() override { return hostName; }

 private:
  Journal& journal_;
  SyncSocket nextSocket_ = 100;
};

// Answers each question from a script and journals what was asked.
class FakePrompts : public UserPrompts {
 public:
  explicit FakePrompts(Journal& journal) : journal_(journal) {}
  // The answer AskErrorYesNo gives; AskConfirmation answers from yesToConfirmation instead.
  bool yesToError = false;
  bool yesToConfirmation = true;
  bool chooseFile = true;
  std::string chosenFile = "c:\\music\\chosen.mp3";
  // Copied before FileName is filled in, so it records the dialog exactly as the role configured
  // it (title, filter, initial directory).
  TOpenDialog lastShown;
  // Runs while an error box is open, as the box's own message loop would run other events.
  std::function<void()> whileErrorShows;

  void ShowError(const std::string& text) override {
    journal_.push_back("error " + text);
    // The error line is journaled before the hook runs, so anything the hook causes appears after
    // it in the journal.
    if (whileErrorShows) whileErrorShows();
  }
  bool AskErrorYesNo(const std::string& text) override {
    journal_.push_back("ask error " + text);
    return yesToError;
  }
  bool AskConfirmation(const std::string& text) override {
    journal_.push_back("ask " + text);
    return yesToConfirmation;
  }
  bool Execute(TOpenDialog& dialog) override {
    lastShown = dialog;
    journal_.push_back("dialog " + dialog.Title);
    // On cancel the dialog's FileName is left as the role set it.
    if (!chooseFile) return false;
    dialog.FileName = chosenFile;
    return true;
  }

 private:
  Journal& journal_;
};

class FakeShell : public ShellStarter {
 public:
  explicit FakeShell(Journal& journal, FakePlayerWindow& player) : journal_(journal), player_(player) {}
  bool startsPlayerAtOnce = false;  // the started player's window exists before Open returns

  // Journals target and show command; when startsPlayerAtOnce is set it marks the player present,
  // and it never marks it absent.
  void Open(const std::string& target, int showCommand) override {
    journal_.push_back("shell " + target + " " + std::to_string(showCommand));
    if (startsPlayerAtOnce) player_.present = true;
  }

 private:
  Journal& journal_;
  FakePlayerWindow& player_;
};

class FakeWaveOut : public WaveOutDevices {
 public:
  explicit FakeWaveOut(Journal& journal) : journal_(journal) {}
  // Reported by Count on its own; the volumes vector has eight slots whatever this is.
  unsigned count = 2;
  std::vector<uint32_t> volumes = std::vector<uint32_t>(8, 0xFFFFFFFF);

  unsigned Count() override { return count; }
  void SetVolume(unsigned device, uint32_t volume) override {
    volumes.at(device) = volume;
    // The 32-bit word is journaled as its low 16 bits, then its high 16 bits. For example 45874 |
    // (45874 << 16) gives "volume <device> 45874 45874". A device index of 8 or more throws from
    // at().
    journal_.push_back("volume " + std::to_string(device) + " " + std::to_string(volume & 0xFFFF) +
                       " " + std::to_string(volume >> 16));
  }

 private:
  Journal& journal_;
};

class FakeView : public SyncView {
 public:
  explicit FakeView(Journal& journal) : journal_(journal) {}
  std::vector<std::string> chat;

  void AddChatLine(const std::string& line) override {
    chat.push_back(line);
    journal_.push_back("chat " + line);
  }
  void ClearChat() override {
    chat.clear();
    journal_.push_back("clear chat");
  }
  void UpdateControls() override { journal_.push_back("update"); }

 private:
  Journal& journal_;
};

// Has no journal: tests read rows and selected directly. Texts are kept in the column order of the
// Row alias and indexed by ClientColumn.
class FakeClientList : public ClientList {
 public:
  using Row = std::vector<std::string>;  // address, volume, balance, status
  std::vector<Row> rows;
  // -1 means no row is selected; tests assign this directly to simulate a click.
  int selected = -1;

  int Count() override { return static_cast<int>(rows.size()); }
  // Both at() calls throw for an unknown row or column, so a role reading a stale row index fails
  // loudly in tests.
  std::string Text(int row, ClientColumn column) override { return rows.at(row).at(column); }
  void Add(const std::string& address, const std::string& volume, const std::string& balance,
           const std::string& status) override {
    rows.push_back({address, volume, balance, status});
  }
  // Example: with rows 0 to 3 and row 3 selected, Delete(1) leaves row 2 selected; Delete(3) would
  // leave nothing selected.
  void Delete(int row) override {
    rows.erase(rows.begin() + row);
    // As a list control does: the selection goes with its row and follows the rows below.
    if (selected == row) {
      selected = -1;
    } else if (selected > row) {
      --selected;
    }
  }
  void SetText(int row, ClientColumn column, const std::string& text) override {
    rows.at(row).at(column) = text;
  }
  int Selected() override { return selected; }
};
