// TTCPClient over Winsock 2, notified through its hidden window.
#include "tandemix/win32/TCPClient.h"

#include "tandemix/core/SocketErrorText.h"
#include "tandemix/core/SocketState.h"
#include "tandemix/win32/SocketAddress.h"

namespace {
constexpr long kClientEvents = FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE;
}

TTCPClient::TTCPClient()
    : window_([this](UINT message, WPARAM wParam, LPARAM lParam) { OnMessage(message, wParam, lParam); }),
      closing_(window_.Handle()),
      lookup_(window_.Handle(), kLookupMessage, ResolveHost) {}

TTCPClient::~TTCPClient() = default;  // the connection closes without events

void TTCPClient::Open() {
  // Opening again starts over with the current host and port.
  if (connection_ || state_ != ssClosed) Close();
  in_addr address = {};
  u_short port = 0;
  int error = ResolvePort(Port, port);
  // A name is looked up on the lookup thread: a slow name server must not hold this thread.
  const bool named = error == 0 && !DottedHost(Host, address);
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
  if (error == 0 && !named) {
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
  port_ = port;
  if (named) lookupRequest_ = lookup_.Start(Host);
}

void TTCPClient::LookupAnswered(unsigned request) {
  HostLookup::Answer answer = {};
  if (request != lookupRequest_ || !lookup_.Take(request, answer)) return;  // an earlier Open's
  lookupRequest_ = 0;
  if (!connection_ || state_ != ssConnecting) return;
  int error = answer.error;
  if (error == 0) {
    sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_addr = answer.address;
    server.sin_port = port_;
    if (connect(connection_->Socket(), reinterpret_cast<const sockaddr*>(&server),
                sizeof server) != 0) {
      error = WSAGetLastError();
    }
  }
  // A name that cannot be found is reported as a refused connect is.
  const ConnectStep step = AfterLookupStep(error);
  state_ = step.state;
  if (step.event == ConnectStep::kError) FireError(error);
}

void TTCPClient::Close() {
  lookup_.Cancel();
  lookupRequest_ = 0;
  if (connection_) {
    std::unique_ptr<TcpConnection> connection = std::move(connection_);
    if (connection->Overflowed()) {
      connection->Abort();
    } else if (state_ == ssOpen) {
      // Only a connected socket is shut down; a connecting one is simply closed.
      state_ = ssClosing;
      closing_.Add(std::move(connection), CloseDeadlineMs);
    }
  }
  state_ = ssClosed;
}

std::string TTCPClient::Read() { return connection_ ? connection_->TakeReceived() : std::string(); }

void TTCPClient::Write(const std::string& bytes) {
  if (!connection_) return;
  const bool wasOverflowed = connection_->Overflowed();
  if (state_ != ssOpen) {
    // Sent once connected; dropped with the socket if the connect fails.
    connection_->Queue(bytes);
    PostIfOverflowed(wasOverflowed);
    return;
  }
  const FlushResult result = connection_->Write(bytes);
  if (result.kind == FlushResult::kFailed) {
    PostMessageA(window_.Handle(), kDeferredErrorMessage, static_cast<WPARAM>(result.error), 0);
  }
  PostIfOverflowed(wasOverflowed);
}

void TTCPClient::PostIfOverflowed(bool wasOverflowed) {
  if (wasOverflowed || !connection_->Overflowed()) return;
  PostMessageA(window_.Handle(), kDeferredCloseMessage, connection_->Socket(),
               static_cast<LPARAM>(connection_->Message()));
}

std::string TTCPClient::LocalAddress() { return ::LocalAddress(); }

void TTCPClient::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kDeferredErrorMessage:
      FireError(static_cast<int>(wParam));
      return;
    case kDeferredCloseMessage:
      Overflowed(static_cast<SOCKET>(wParam), static_cast<UINT>(lParam));
      return;
    case kLookupMessage:
      LookupAnswered(static_cast<unsigned>(wParam));
      return;
    case WM_TIMER:
      closing_.Tick();
      return;
    default:
      break;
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

void TTCPClient::Overflowed(SOCKET socket, UINT message) {
  const auto current = [&] {
    return connection_ && connection_->Socket() == socket && connection_->Message() == message;
  };
  if (!current() || !connection_->Overflowed()) return;
  if (OnClose) OnClose();
  // Dropped even when the handler keeps it: nothing can be sent on it any more.
  if (current()) Close();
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
