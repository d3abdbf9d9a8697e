// TTCPClient over Winsock 2, notified through its hidden window.
#include "sync/win32/TCPClient.h"

#include "sync/core/SocketErrorText.h"
#include "sync/core/SocketState.h"
#include "sync/win32/SocketAddress.h"

namespace {
constexpr long kClientEvents = FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE;
}

TTCPClient::TTCPClient()
    : window_([this](UINT message, WPARAM wParam, LPARAM lParam) { OnMessage(message, wParam, lParam); }) {}

TTCPClient::~TTCPClient() = default;  // the connection closes without events

void TTCPClient::Open() {
  // Opening again starts over with the current host and port.
  if (connection_ || state_ != ssClosed) Close();
  in_addr address = {};
  u_short port = 0;
  int error = ResolveHost(Host, address);
  if (error == 0) error = ResolvePort(Port, port);
  SOCKET socket = INVALID_SOCKET;
  if (error == 0) {
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) error = WSAGetLastError();
  }
  if (error == 0) error = ApplySyncSocketOptions(socket);
  const UINT message = window_.NextSocketMessage();
  if (error == 0 && WSAAsyncSelect(socket, window_.Handle(), message, kClientEvents) != 0) {
    error = WSAGetLastError();
  }
  if (error == 0) {
    sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_addr = address;
    server.sin_port = port;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
      error = WSAGetLastError();
    }
  }
  const ConnectStep step = AfterConnectCall(error);
  if (step.event == ConnectStep::kError) {
    if (socket != INVALID_SOCKET) closesocket(socket);
    state_ = step.state;
    FireError(error);
    return;
  }
  connection_ = std::make_unique<TcpConnection>(socket, message, Host);
  state_ = step.state;
}

void TTCPClient::Close() {
  if (connection_) {
    std::unique_ptr<TcpConnection> connection = std::move(connection_);
    // Only a connected socket is shut down; a connecting one is simply closed.
    if (state_ == ssOpen) {
      state_ = ssClosing;
      closing_.Add(std::move(connection));
    }
  }
  state_ = ssClosed;
}

std::string TTCPClient::Read() { return connection_ ? connection_->TakeReceived() : std::string(); }

void TTCPClient::Write(const std::string& bytes) {
  if (!connection_) return;
  if (state_ != ssOpen) {
    // Sent once connected; dropped with the socket if the connect fails.
    connection_->Queue(bytes);
    return;
  }
  const FlushResult result = connection_->Write(bytes);
  if (result.kind == FlushResult::kFailed) {
    PostMessageA(window_.Handle(), kDeferredErrorMessage, static_cast<WPARAM>(result.error), 0);
  }
}

std::string TTCPClient::LocalAddress() { return ::LocalAddress(); }

void TTCPClient::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDeferredErrorMessage) {
    FireError(static_cast<int>(wParam));
    return;
  }
  const SOCKET socket = static_cast<SOCKET>(wParam);
  if (closing_.Handle(message, socket, WSAGETSELECTEVENT(lParam))) return;
  // Only the current socket's notifications count; earlier sockets' may still be queued.
  if (!connection_ || message != connection_->Message() ||
      socket != connection_->Socket()) {
    return;
  }
  const WORD error = WSAGETSELECTERROR(lParam);
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT:
      ConnectResult(error);
      return;
    case FD_READ:
      if (error != 0) {
        FireError(error);
        return;
      }
      Receive(connection_->Message(), false);
      return;
    case FD_WRITE: {
      const FlushResult result = connection_->Flush();
      if (result.kind == FlushResult::kFailed) FireError(result.error);
      return;
    }
    case FD_CLOSE:
      Receive(connection_->Message(), true);
      return;
    default:
      return;
  }
}

void TTCPClient::ConnectResult(int error) {
  if (state_ != ssConnecting) return;
  const ConnectStep step = AfterConnectResult(error);
  state_ = step.state;
  if (step.event == ConnectStep::kError) {
    FireError(error);
    return;
  }
  // Bytes written while connecting go first; a failure is reported after the connect event.
  const FlushResult flushed = connection_->Flush();
  if (flushed.kind == FlushResult::kFailed) {
    PostMessageA(window_.Handle(), kDeferredErrorMessage, static_cast<WPARAM>(flushed.error), 0);
  }
  if (OnConnect) OnConnect();
}

// One read event per receive, as the server does it (see there).
void TTCPClient::Receive(UINT message, bool closed) {
  for (;;) {
    // A handler may close or reopen the client in between; then this connection is gone.
    if (!connection_ || connection_->Message() != message || state_ != ssOpen) return;
    const TcpConnection::Received received = connection_->ReceiveOnce();
    if (received.kind == TcpConnection::Received::kData) {
      if (OnRead) OnRead();
      if (!closed) return;
      continue;
    }
    if (received.kind == TcpConnection::Received::kNothing) return;
    if (closed && OnClose) OnClose();
    return;
  }
}

void TTCPClient::FireError(int error) {
  if (OnError) OnError(error, SocketErrorText(error));
}
