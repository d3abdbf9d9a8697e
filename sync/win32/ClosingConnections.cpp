// Finishing graceful closes that had to wait for the connection to take the queued bytes.
#include "sync/win32/ClosingConnections.h"

void ClosingConnections::Add(std::unique_ptr<TcpConnection> connection) {
  if (connection->TryClose() == TcpConnection::CloseResult::kPending) {
    connections_.push_back(std::move(connection));
  }
  // Closed, or failed: the destructor closes what is left.
}

bool ClosingConnections::Handle(UINT message, SOCKET socket, WORD event) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    TcpConnection& connection = **it;
    if (connection.Socket() != socket || connection.Message() != message) continue;
    if (event == FD_READ) {
      connection.DiscardInput();
    } else if (connection.TryClose() != TcpConnection::CloseResult::kPending) {
      // The far end may close its side and still read; a send that fails ends it all.
      connections_.erase(it);
    }
    return true;
  }
  return false;
}
