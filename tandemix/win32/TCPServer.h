// TTCPServer: listens for sync connections and keeps the accepted ones in accept order.
#pragma once

#include <winsock2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tandemix/core/SyncServerSocket.h"
#include "tandemix/win32/ClosingConnections.h"
#include "tandemix/win32/SocketWindow.h"
#include "tandemix/win32/TcpConnection.h"
#include "tandemix/win32/WinsockSession.h"

class TTCPServer final : public SyncServerSocket {
 public:
  TTCPServer();
  ~TTCPServer() override;

  std::string Port = "4096";
  // How long Disconnect lets a connection take the bytes still queued before it is reset.
  DWORD CloseDeadlineMs = kCloseDeadlineMs;

  // Events, all on the thread that created the component.
  std::function<void(SyncSocket)> OnAccept;  // the new connection is already last in the list
  std::function<void(SyncSocket)> OnRead;    // one receive has arrived on the connection
  // The far end has closed the connection, or has stopped reading until its queue was full
  // (kSendQueueLimit); such a connection is dropped after the event if the handler keeps it.
  std::function<void(SyncSocket)> OnClose;
  std::function<void(int error, const std::string& text)> OnError;

  int State() override { return state_; }
  void Open() override;
  void Close() override;
  size_t ConnectionCount() override { return connections_.size(); }
  SyncSocket Connection(size_t index) override;
  std::string PeerAddress(SyncSocket socket) override;
  std::string Read(SyncSocket socket) override;
  void Write(SyncSocket socket, const std::string& bytes) override;
  void Disconnect(SyncSocket socket) override;
  std::string LocalHostName() override;
  // This machine's first address for its host name; a name lookup each time.
  std::string LocalAddress();

  // Ends the sending direction of every connection; they stay in the list.
  void ShutdownAll();
  // Disconnects every connection in the list.
  void DisconnectAll();

  // Bytes written to the connection that it has not taken yet.
  size_t Queued(SyncSocket socket);
  // Connections disconnected that are still sending what was queued.
  size_t ClosingCount() const { return closing_.Count(); }

  // The port the listening socket is bound to (host byte order), 0 when not listening.
  unsigned short ListeningPort();

 private:
  void OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Accepts one waiting connection; false when none was waiting or accepting failed.
  bool Accept();
  void ConnectionEvent(UINT message, SOCKET socket, WORD event, WORD error);
  void Receive(UINT message, SOCKET socket, bool closed);
  void Overflowed(SOCKET socket, UINT message);
  TcpConnection* Find(SyncSocket socket);
  TcpConnection* Find(UINT message, SOCKET socket);
  void FireError(int error);

  WinsockSession winsock_;
  SocketWindow window_;
  SOCKET listener_ = INVALID_SOCKET;
  UINT listenerMessage_ = 0;
  int state_ = 0;
  std::vector<std::unique_ptr<TcpConnection>> connections_;
  ClosingConnections closing_;
};
