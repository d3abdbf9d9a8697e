// The finder's discovery socket: broadcasts one query on every interface, collects the answers
// for a moment and then hands them over, all without the window thread ever waiting.
#pragma once

#include <winsock2.h>

#include <functional>
#include <memory>
#include <vector>

#include "tandemix/core/FoundServers.h"
#include "tandemix/win32/SocketWindow.h"
#include "tandemix/win32/WinsockSession.h"

class DiscoveryFinder {
 public:
  static constexpr UINT kCollectMs = 1500;

  DiscoveryFinder();
  ~DiscoveryFinder();
  DiscoveryFinder(const DiscoveryFinder&) = delete;
  DiscoveryFinder& operator=(const DiscoveryFinder&) = delete;

  // The servers that answered, by name; on the thread that created the finder.
  std::function<void(std::vector<FoundServer>)> OnDone;

  // Asks every interface's subnet at the port (network byte order) and collects for
  // kCollectMs; then OnDone. 0 when the search runs, or the error number of a socket that
  // could not be made. A query that cannot be sent is as one the network lost.
  int Start(u_short networkPort);
  bool Searching() const { return socket_ != INVALID_SOCKET; }
  // Ends a search without OnDone.
  void Cancel();

 private:
  void OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ReceiveSome();
  void Finish();

  WinsockSession winsock_;
  SocketWindow window_;
  SOCKET socket_ = INVALID_SOCKET;
  UINT message_ = 0;
  std::unique_ptr<FoundServers> found_;
};
