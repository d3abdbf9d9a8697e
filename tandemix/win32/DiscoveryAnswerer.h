// The server's discovery socket: answers queries on UDP at the TCP port's number, notified
// through its hidden window so that the window thread never waits on it.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tandemix/core/DiscoveryResponder.h"
#include "tandemix/win32/SocketWindow.h"
#include "tandemix/win32/WinsockSession.h"

class DiscoveryAnswerer {
 public:
  // The number the answers give as the server's members, asked for each answer.
  using Members = std::function<uint16_t()>;

  explicit DiscoveryAnswerer(Members members);
  ~DiscoveryAnswerer();
  DiscoveryAnswerer(const DiscoveryAnswerer&) = delete;
  DiscoveryAnswerer& operator=(const DiscoveryAnswerer&) = delete;

  // Answers at this port (host byte order) on every local address from now on; the subnets
  // and the computer name are looked up now. 0 or the error number; nothing is shown.
  int Open(unsigned short port);
  void Close();
  bool IsOpen() const { return socket_ != INVALID_SOCKET; }
  unsigned short Port() const { return port_; }

 private:
  void OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ReceiveSome();

  Members members_;
  WinsockSession winsock_;
  SocketWindow window_;
  SOCKET socket_ = INVALID_SOCKET;
  UINT message_ = 0;
  unsigned short port_ = 0;
  DiscoveryResponder responder_;
  DiscoveryResponder::Facts facts_;
};
