// A Tandemix of this machine as a person drives it, and the raw TCP peers that join its group:
// what the load, fault and soak programs of Tandemix share.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/testkit/CommonControls.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace tandemix_session {

// Tandemix's settings key, all five values, so that none reads as missing.
void SaveSettings(bool server, bool syncPrompt, uint16_t port);
// A port of the up-down box's range (up to 4096) that nobody listens on now.
uint16_t FreeGroupPort();
// The time on one clock for every thread, in milliseconds.
double Now();

// A Tandemix window of this machine, driven through its controls.
class Window {
 public:
  explicit Window(HWND main) : main_(main) {}
  HWND Handle() const { return main_; }
  DWORD ProcessId() const;
  std::string Status(int part) const;
  bool WaitForStatus(const std::string& prefix, DWORD timeoutMs = 30000) const;
  // Posted, as a click: a handler may open a modal box.
  void Click(int id) const;
  void Command(int id) const;
  // Picks the file in the Select Music dialog; false when the dialog did not come or go.
  // `okAt` receives the time its OK went out.
  bool Select(const std::string& path, double* okAt = nullptr) const;
  void Chat(const std::string& line) const;
  bool SelectRow(int row) const;
  bool SetVolume(int position) const;
  int Rows() const;
  std::string RowText(int row, int column) const;
  // A cell as read behind every socket event the window's thread has still to handle.
  bool RowTextQueued(int row, int column, std::string& text, DWORD timeoutMs = 60000) const;
  // The chat box's length in characters (its text would be too long to copy every time).
  size_t ChatLength() const;

 private:
  HWND main_;
};

// One connection to the group's server that reads everything sent to it and keeps it, with
// the time each read arrived.
class Peer {
 public:
  Peer() = default;
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool Connect(uint16_t port);
  // Sends a chat line as a client does ("0" + address + ": " + text) and waits until the
  // server has passed it back; text must end in "~" and be unique.
  bool ChatAndWait(const std::string& text, DWORD timeoutMs = 30000);
  bool Send(const std::string& bytes);
  // A graceful goodbye: no more sending, then everything the server still sends, until it
  // closes too.
  bool Leave(DWORD timeoutMs = 30000);
  // Gone without a word: the connection is reset.
  void Abort();

  std::string Received() const;
  bool Contains(const std::string& bytes) const;
  // When the received bytes first reached this length; -1 when they have not.
  double ArrivalOf(size_t length) const;
  bool Closed() const { return closed_; }

 private:
  void ReadLoop();

  SOCKET socket_ = INVALID_SOCKET;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::string received_;
  std::vector<std::pair<size_t, double>> arrivals_;  // length after a read, and its time
  std::atomic<bool> closed_{false};
};

}  // namespace tandemix_session
