// The server socket as the server role uses it: listening and the accepted connections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using SyncSocket = uintptr_t;  // one accepted connection

class SyncServerSocket {
 public:
  virtual ~SyncServerSocket() = default;
  virtual int State() = 0;  // a TSocketState
  // Listens at the port; state 1 at once, or an error event and state 0.
  virtual void Open() = 0;
  // Closes the listening socket only; accepted connections stay.
  virtual void Close() = 0;
  // Accepted connections, in accept order.
  virtual size_t ConnectionCount() = 0;
  virtual SyncSocket Connection(size_t index) = 0;
  // Dotted address of the connection's far end; empty when it cannot be had.
  virtual std::string PeerAddress(SyncSocket socket) = 0;
  virtual std::string Read(SyncSocket socket) = 0;
  // Queues the bytes for the connection; nothing for a socket not in the list.
  virtual void Write(SyncSocket socket, const std::string& bytes) = 0;
  // Graceful shutdown, close, and removal from the list.
  virtual void Disconnect(SyncSocket socket) = 0;
  virtual std::string LocalHostName() = 0;
};
