// The client socket as the roles use it: one connection to the server, read and write.
#pragma once

#include <string>

class SyncClientSocket {
 public:
  virtual ~SyncClientSocket() = default;
  virtual int State() = 0;  // a TSocketState
  virtual void SetHost(const std::string& host) = 0;
  // Starts connecting to the host at the port; the outcome comes as an event.
  virtual void Open() = 0;
  // Shuts a connection down gracefully, then closes; state 0.
  virtual void Close() = 0;
  // Everything received since the last read.
  virtual std::string Read() = 0;
  // Queues the bytes unchanged for sending.
  virtual void Write(const std::string& bytes) = 0;
  // This machine's first address for its host name, dotted; empty when the lookup fails.
  // A name lookup each time: callers keep the answer (LocalAddressCache).
  virtual std::string LocalAddress() = 0;
};
