// TTCPClient: one sync connection to a server, connected asynchronously.
#pragma once

#include <winsock2.h>

#include <functional>
#include <memory>
#include <string>

#include "sync/core/SyncClientSocket.h"
#include "sync/win32/ClosingConnections.h"
#include "sync/win32/SocketWindow.h"
#include "sync/win32/TcpConnection.h"
#include "sync/win32/WinsockSession.h"

class TTCPClient final : public SyncClientSocket {
 public:
  TTCPClient();
  ~TTCPClient() override;

  std::string Host;
  std::string Port = "4096";

  // Events, all on the thread that created the component.
  std::function<void()> OnConnect;
  std::function<void()> OnRead;   // one receive has arrived
  std::function<void()> OnClose;  // the far end has closed the connection
  std::function<void(int error, const std::string& text)> OnError;

  int State() override { return state_; }
  void SetHost(const std::string& host) override { Host = host; }
  // Resolves host and port and starts connecting (state 2). A failure found here gives the
  // error event with state 0; one reported later gives it with state 2 until Close.
  void Open() override;
  // State 0 at once; bytes still queued are sent first, in the background, before the
  // connection is shut down and closed.
  void Close() override;
  std::string Read() override;
  void Write(const std::string& bytes) override;
  std::string LocalAddress() override;

  // Bytes written that the connection has not taken yet.
  size_t Queued() const { return connection_ ? connection_->Queued() : 0; }

 private:
  void OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ConnectResult(int error);
  void Receive(UINT message, bool closed);
  void FireError(int error);

  WinsockSession winsock_;
  SocketWindow window_;
  std::unique_ptr<TcpConnection> connection_;  // while a socket exists (connecting or open)
  ClosingConnections closing_;
  int state_ = 0;
};
