// One connected stream socket: the bytes received and not yet read, and the write queue.
#pragma once

#include <winsock2.h>

#include <string>

#include "tandemix/core/SendQueue.h"

class TcpConnection {
 public:
  // Takes ownership of the socket; message is the notification number it was registered with.
  TcpConnection(SOCKET socket, UINT message, std::string peerAddress);
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  SOCKET Socket() const { return socket_; }
  UINT Message() const { return message_; }
  const std::string& PeerAddress() const { return peerAddress_; }

  struct Received {
    enum Kind { kData, kNothing, kEnded, kFailed } kind;
    int error;  // kFailed only
  };
  // One receive of at most 1460 bytes, kept for the next read. kEnded: the far end closed.
  Received ReceiveOnce();

  // Everything received since the last read, forgotten here.
  std::string TakeReceived();

  // Bytes written and not yet taken by the connection.
  size_t Queued() const { return queue_.Size(); }

  // Queues the bytes to be sent by the next flush.
  void Queue(const std::string& bytes);
  // Queues the bytes and sends what the connection takes now.
  FlushResult Write(const std::string& bytes);
  FlushResult Flush();

  // A write found the queue full: the far end has stopped reading. The queue is dropped and
  // nothing more is queued; the owner drops the connection (Abort).
  bool Overflowed() const { return overflowed_; }

  // Sends what the connection takes now and ends the sending direction; the far end sees
  // the end of the stream after the bytes sent before.
  void Shutdown();

  // Sends what the connection takes now; when nothing is left queued, ends the sending
  // direction, discards unread input and closes (unread input would turn the close into a
  // reset, which can destroy bytes still on their way to the far end).
  enum class CloseResult { kClosed, kPending, kFailed };
  CloseResult TryClose();

  // Drops bytes that arrived; for a connection that is being closed.
  void DiscardInput();

  // Closes at once with a reset, dropping what is queued here and in the system's buffers;
  // for a peer that does not read.
  void Abort();

 private:
  SOCKET socket_;
  UINT message_;
  std::string peerAddress_;
  std::string received_;
  SendQueue queue_;
  bool shutDown_ = false;
  bool overflowed_ = false;
};
