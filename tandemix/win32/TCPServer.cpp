// TTCPServer over Winsock 2, notified through its hidden window.
#include "tandemix/win32/TCPServer.h"

#include "tandemix/core/SocketErrorText.h"
#include "tandemix/core/SocketState.h"
#include "tandemix/win32/SocketAddress.h"

namespace {
constexpr int kPendingConnections = 5;
constexpr int kAcceptsPerTurn = 16;
constexpr long kConnectionEvents = FD_READ | FD_WRITE | FD_CLOSE;
}  // namespace

TTCPServer::TTCPServer()
    : window_([this](UINT message, WPARAM wParam, LPARAM lParam) { OnMessage(message, wParam, lParam); }),
      closing_(window_.Handle()) {}

TTCPServer::~TTCPServer() {
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
  connections_.clear();  // closes without events: the owner is going away
}

void TTCPServer::Open() {
  if (listener_ != INVALID_SOCKET) Close();
  u_short port = 0;
  int error = ResolvePort(Port, port);
  SOCKET listener = INVALID_SOCKET;
  if (error == 0) {
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) error = WSAGetLastError();
  }
  if (error == 0) error = ApplySyncSocketOptions(listener);
  if (error == 0) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = port;
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, kPendingConnections) != 0) {
      error = WSAGetLastError();
    }
  }
  const UINT message = window_.NextSocketMessage();
  if (error == 0 && WSAAsyncSelect(listener, window_.Handle(), message, FD_ACCEPT) != 0) {
    error = WSAGetLastError();
  }
  if (error != 0) {
    if (listener != INVALID_SOCKET) closesocket(listener);
    state_ = ssClosed;
    FireError(error);
    return;
  }
  listener_ = listener;
  listenerMessage_ = message;
  state_ = ssOpen;
}

void TTCPServer::Close() {
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
  listener_ = INVALID_SOCKET;
  state_ = ssClosed;
}

SyncSocket TTCPServer::Connection(size_t index) {
  return index < connections_.size() ? connections_[index]->Socket() : INVALID_SOCKET;
}

std::string TTCPServer::PeerAddress(SyncSocket socket) {
  const TcpConnection* connection = Find(socket);
  return connection ? connection->PeerAddress() : std::string();
}

std::string TTCPServer::Read(SyncSocket socket) {
  TcpConnection* connection = Find(socket);
  return connection ? connection->TakeReceived() : std::string();
}

void TTCPServer::Write(SyncSocket socket, const std::string& bytes) {
  TcpConnection* connection = Find(socket);
  if (!connection) return;
  const bool wasOverflowed = connection->Overflowed();
  const FlushResult result = connection->Write(bytes);
  if (result.kind == FlushResult::kFailed) {
    PostMessageA(window_.Handle(), kDeferredErrorMessage, static_cast<WPARAM>(result.error), 0);
  }
  // Dropped from the queue, not here: the caller may be going through the connection list.
  if (!wasOverflowed && connection->Overflowed()) {
    PostMessageA(window_.Handle(), kDeferredCloseMessage, socket,
                 static_cast<LPARAM>(connection->Message()));
  }
}

void TTCPServer::Disconnect(SyncSocket socket) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if ((*it)->Socket() == socket) {
      std::unique_ptr<TcpConnection> connection = std::move(*it);
      connections_.erase(it);
      // A peer that stopped reading gets nothing more, not even the end of the stream.
      if (connection->Overflowed()) {
        connection->Abort();
      } else {
        closing_.Add(std::move(connection), CloseDeadlineMs);
      }
      return;
    }
  }
}

std::string TTCPServer::LocalAddress() { return ::LocalAddress(); }

std::string TTCPServer::LocalHostName() { return ::LocalHostName(); }

void TTCPServer::ShutdownAll() {
  for (auto& connection : connections_) connection->Shutdown();
}

void TTCPServer::DisconnectAll() {
  while (!connections_.empty()) Disconnect(connections_.front()->Socket());
}

size_t TTCPServer::Queued(SyncSocket socket) {
  const TcpConnection* connection = Find(socket);
  return connection ? connection->Queued() : 0;
}

unsigned short TTCPServer::ListeningPort() {
  if (listener_ == INVALID_SOCKET) return 0;
  sockaddr_in address = {};
  int size = sizeof address;
  if (getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

void TTCPServer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kDeferredErrorMessage:
      FireError(static_cast<int>(wParam));
      return;
    case kDeferredCloseMessage:
      Overflowed(static_cast<SOCKET>(wParam), static_cast<UINT>(lParam));
      return;
    case WM_TIMER:
      closing_.Tick();
      return;
    default:
      break;
  }
  const SOCKET socket = static_cast<SOCKET>(wParam);
  if (listener_ != INVALID_SOCKET && message == listenerMessage_ && socket == listener_) {
    if (WSAGETSELECTEVENT(lParam) != FD_ACCEPT) return;
    // Every waiting connection is taken, without relying on a notification for each; after
    // a few, the rest wait for a notification posted here, so that a crowd of peers cannot
    // hold the window thread.
    for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
      if (listener_ == INVALID_SOCKET || !Accept()) return;
    }
    PostMessageA(window_.Handle(), listenerMessage_, listener_, WSAMAKESELECTREPLY(FD_ACCEPT, 0));
    return;
  }
  ConnectionEvent(message, socket, WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
}

bool TTCPServer::Accept() {
  sockaddr_in peer = {};
  int size = sizeof peer;
  const SOCKET socket = accept(listener_, reinterpret_cast<sockaddr*>(&peer), &size);
  if (socket == INVALID_SOCKET) {
    // Nothing waiting, or a peer that gave up before it was accepted: nothing to report.
    const int error = WSAGetLastError();
    if (error == WSAECONNRESET || error == WSAECONNABORTED) return true;
    if (error != WSAEWOULDBLOCK) FireError(error);
    return false;
  }
  // The peer of a connection never changes; kept now, it is still known after a reset.
  const std::string address = size >= static_cast<int>(sizeof peer) ? DottedAddress(peer.sin_addr) : "";
  const UINT message = window_.NextSocketMessage();
  int error = ApplySyncSocketOptions(socket);
  // Replaces the listener's registration the socket inherited; events already due are posted.
  if (error == 0 && WSAAsyncSelect(socket, window_.Handle(), message, kConnectionEvents) != 0) {
    error = WSAGetLastError();
  }
  if (error != 0) {
    closesocket(socket);
    FireError(error);
    return false;
  }
  connections_.push_back(std::make_unique<TcpConnection>(socket, message, address));
  if (OnAccept) OnAccept(socket);
  return true;
}

void TTCPServer::ConnectionEvent(UINT message, SOCKET socket, WORD event, WORD error) {
  if (closing_.Handle(message, socket, event)) return;
  TcpConnection* connection = Find(message, socket);
  if (!connection) return;  // closed already; a late notification
  switch (event) {
    case FD_READ:
      if (error != 0) {
        FireError(error);
        return;
      }
      Receive(message, socket, false);
      return;
    case FD_WRITE: {
      const FlushResult result = connection->Flush();
      if (result.kind == FlushResult::kFailed) FireError(result.error);
      return;
    }
    case FD_CLOSE:
      Receive(message, socket, true);
      return;
    default:
      return;
  }
}

// One read event per receive. A read notification takes one receive, as Winsock notifies
// again while more is waiting. A close notification takes every byte that came before the
// close, then gives the close event, so that none is lost to a handler that disconnects on
// the close event.
void TTCPServer::Receive(UINT message, SOCKET socket, bool closed) {
  for (;;) {
    TcpConnection* connection = Find(message, socket);
    if (!connection) return;  // a handler disconnected it
    const TcpConnection::Received received = connection->ReceiveOnce();
    if (received.kind == TcpConnection::Received::kData) {
      if (OnRead) OnRead(socket);
      if (!closed) return;
      continue;
    }
    // Nothing waiting on a close notification: a late one for an earlier socket that had
    // the same handle value, not a close of this connection.
    if (received.kind == TcpConnection::Received::kNothing) return;
    // A read notification that meets the end of the stream leaves it to the close one.
    if (closed && OnClose) OnClose(socket);
    return;
  }
}

void TTCPServer::Overflowed(SOCKET socket, UINT message) {
  TcpConnection* connection = Find(message, socket);
  if (!connection || !connection->Overflowed()) return;
  // As a close of the far end, so that the owner forgets the connection as it does then.
  if (OnClose) OnClose(socket);
  if (Find(message, socket)) Disconnect(socket);
}

TcpConnection* TTCPServer::Find(SyncSocket socket) {
  for (auto& connection : connections_) {
    if (connection->Socket() == socket) return connection.get();
  }
  return nullptr;
}

TcpConnection* TTCPServer::Find(UINT message, SOCKET socket) {
  for (auto& connection : connections_) {
    if (connection->Socket() == socket && connection->Message() == message) return connection.get();
  }
  return nullptr;
}

void TTCPServer::FireError(int error) {
  if (OnError) OnError(error, SocketErrorText(error));
}
