// Receiving, queued sending and graceful closing of one connected socket.
#include "tandemix/win32/TcpConnection.h"

#include <utility>

TcpConnection::TcpConnection(SOCKET socket, UINT message, std::string peerAddress)
    : socket_(socket), message_(message), peerAddress_(std::move(peerAddress)) {}

TcpConnection::~TcpConnection() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

// A positive count is appended to received_, so the bytes pile up until TakeReceived takes them. A
// zero count is the far end's orderly end of stream. WSAEWOULDBLOCK only means nothing is waiting
// now and is not treated as a failure; any other error is handed back.
TcpConnection::Received TcpConnection::ReceiveOnce() {
  char buffer[kSocketBufferSize];
  const int count = recv(socket_, buffer, sizeof buffer, 0);
  if (count > 0) {
    received_.append(buffer, static_cast<size_t>(count));
    return {Received::kData, 0};
  }
  if (count == 0) return {Received::kEnded, 0};
  const int error = WSAGetLastError();
  if (error == WSAEWOULDBLOCK) return {Received::kNothing, 0};
  return {Received::kFailed, error};
}

std::string TcpConnection::TakeReceived() {
  std::string bytes;
  // The swap returns all held bytes and leaves received_ empty, so each byte is taken once.
  bytes.swap(received_);
  return bytes;
}

void TcpConnection::Queue(const std::string& bytes) {
  // Nothing may follow the end of the stream, nor a queue dropped for the peer.
  if (shutDown_ || overflowed_) return;
  // Once Append refuses, the whole queue is cleared and overflowed_ stays set. Later Queue calls
  // then do nothing, and Write reports kEmpty.
  if (!queue_.Append(bytes)) {
    overflowed_ = true;
    queue_.Clear();
  }
}

FlushResult TcpConnection::Write(const std::string& bytes) {
  Queue(bytes);
  // Nothing was queued, so no flush is tried.
  if (shutDown_ || overflowed_) return {FlushResult::kEmpty, 0};
  return Flush();
}

FlushResult TcpConnection::Flush() {
  return queue_.Flush([this](const char* data, size_t size) -> SendAnswer {
    const int sent = send(socket_, data, static_cast<int>(size), 0);
    // The count the socket took goes back to the queue. A full send buffer is kWouldBlock, which
    // is kept apart from a real failure that carries its error.
    if (sent >= 0) return {SendAnswer::kTaken, static_cast<size_t>(sent), 0};
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return {SendAnswer::kWouldBlock, 0, 0};
    return {SendAnswer::kFailed, 0, error};
  });
}

void TcpConnection::Shutdown() {
  if (shutDown_) return;
  // The flush comes first, so bytes the socket takes now go out before the end of the stream.
  Flush();
  shutdown(socket_, SD_SEND);
  shutDown_ = true;
}

TcpConnection::CloseResult TcpConnection::TryClose() {
  if (socket_ == INVALID_SOCKET) return CloseResult::kClosed;
  // Only before a shutdown does a failed or blocked flush stop the close. After Shutdown, the
  // close goes ahead with whatever is still queued.
  if (!shutDown_) {
    const FlushResult flushed = Flush();
    if (flushed.kind == FlushResult::kFailed) return CloseResult::kFailed;
    if (flushed.kind == FlushResult::kBlocked) return CloseResult::kPending;
  }
  Shutdown();
  // The input is drained after ending the sending direction and before closesocket, for the reason
  // the header gives.
  DiscardInput();
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
  return CloseResult::kClosed;
}

void TcpConnection::Abort() {
  queue_.Clear();
  if (socket_ == INVALID_SOCKET) return;
  // Linger on with a zero timeout makes closesocket reset the connection at once, instead of
  // closing gracefully.
  const linger reset = {1, 0};
  setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
}

void TcpConnection::DiscardInput() {
  // Bounded, as a peer that keeps sending could otherwise keep this loop going.
  char discard[kSocketBufferSize];
  // This stops at the first receive that returns zero or an error, which includes would-block.
  for (int i = 0; i < 64 && recv(socket_, discard, sizeof discard, 0) > 0; ++i) {
  }
  received_.clear();
}
