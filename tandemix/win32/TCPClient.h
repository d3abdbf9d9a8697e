// TTCPClient: one sync connection to a server, connected asynchronously.
#pragma once

#include <winsock2.h>

#include <functional>
#include <memory>
#include <string>

#include "tandemix/core/SyncClientSocket.h"
#include "tandemix/win32/ClosingConnections.h"
#include "tandemix/win32/HostLookup.h"
#include "tandemix/win32/SocketWindow.h"
#include "tandemix/win32/TcpConnection.h"
#include "tandemix/win32/WinsockSession.h"

class TTCPClient final : public SyncClientSocket {
 public:
  TTCPClient();
  ~TTCPClient() override;

  std::string Host;
  std::string Port = "4096";
  // How long Close lets a connection take the bytes still queued before it is reset.
  DWORD CloseDeadlineMs = kCloseDeadlineMs;

  // Events, all on the thread that created the component.
  std::function<void()> OnConnect;
  std::function<void()> OnRead;   // one receive has arrived
  std::function<void()> OnClose;  // the far end has closed the connection, or stopped reading
  std::function<void(int error, const std::string& text)> OnError;

  int State() override { return state_; }
  void SetHost(const std::string& host) override { Host = host; }
  // Starts connecting (state 2). A host that is not a dotted address is looked up on a thread
  // of its own meanwhile. A failure found here (port, socket) gives the error event with
  // state 0; one found later (the lookup, the connect) gives it with state 2 until Close.
  void Open() override;
  // State 0 at once; bytes still queued are sent first, in the background, before the
  // connection is shut down and closed.
  void Close() override;
  std::string Read() override;
  // A server that stops reading until the queue is full (kSendQueueLimit) is dropped: the
  // close event follows, as if it had closed the connection.
  void Write(const std::string& bytes) override;
  std::string LocalAddress() override;

  // Bytes written that the connection has not taken yet.
  size_t Queued() const { return connection_ ? connection_->Queued() : 0; }
  // Connections closed that are still sending what was queued.
  size_t ClosingCount() const { return closing_.Count(); }

 private:
  void OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void LookupAnswered(unsigned request);
  void ConnectResult(int error);
  void Receive(UINT message, bool closed);
  void Overflowed(SOCKET socket, UINT message);
  void PostIfOverflowed(bool wasOverflowed);
  void FireError(int error);

  WinsockSession winsock_;
  SocketWindow window_;
  ClosingConnections closing_;
  HostLookup lookup_;
  std::unique_ptr<TcpConnection> connection_;  // while a socket exists (connecting or open)
  u_short port_ = 0;                           // network byte order, for a looked-up host
  unsigned lookupRequest_ = 0;                 // the lookup being waited for, or 0
  int state_ = 0;
};
