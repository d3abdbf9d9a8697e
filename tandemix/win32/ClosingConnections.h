// Connections already disconnected by the program whose queued bytes are still being sent.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "tandemix/win32/TcpConnection.h"

// How long a disconnected connection may take to accept what was queued on it before it is
// reset. A peer that reads takes even a full queue within seconds on any LAN; one that does
// not would otherwise keep its socket and queue until the program ends.
inline constexpr DWORD kCloseDeadlineMs = 30000;

class ClosingConnections {
 public:
  // Deadlines are kept with a timer of the window, which passes WM_TIMER on to Tick.
  explicit ClosingConnections(HWND window) : window_(window) {}
  ~ClosingConnections();
  ClosingConnections(const ClosingConnections&) = delete;
  ClosingConnections& operator=(const ClosingConnections&) = delete;

  // Closes the connection gracefully now, or once the bytes queued on it have been sent; a
  // connection still not closed when the deadline passes is reset.
  void Add(std::unique_ptr<TcpConnection> connection, DWORD deadlineMs);

  // Carries on with a connection being closed; false when the notification is not for one.
  bool Handle(UINT message, SOCKET socket, WORD event);

  // Resets the connections whose deadline has passed.
  void Tick();

  size_t Count() const { return connections_.size(); }

 private:
  struct Closing {
    std::unique_ptr<TcpConnection> connection;
    DWORD since;
    DWORD deadlineMs;
  };
  // Sets the timer to the nearest deadline, or stops it when nothing is left.
  void Rearm();

  HWND window_;
  std::vector<Closing> connections_;
};
