// Connections already disconnected by the program whose queued bytes are still being sent.
#pragma once

#include <winsock2.h>

#include <memory>
#include <vector>

#include "sync/win32/TcpConnection.h"

class ClosingConnections {
 public:
  // Closes the connection gracefully now, or once the bytes queued on it have been sent.
  void Add(std::unique_ptr<TcpConnection> connection);

  // Carries on with a connection being closed; false when the notification is not for one.
  bool Handle(UINT message, SOCKET socket, WORD event);

  size_t Count() const { return connections_.size(); }

 private:
  std::vector<std::unique_ptr<TcpConnection>> connections_;
};
