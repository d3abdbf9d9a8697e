// The server runtime: opens the endpoint, dispatches calls of registered interfaces, stops on request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rpc/protocol/RpcInterface.h"
#include "rpc/protocol/RpcStatus.h"
#include "rpc/protocol/ServerAssociation.h"
#include "rpc/runtime/Socket.h"

namespace rpc {

// The operations follow the platform's server calls of the same names. Each connection has a
// thread of its own; at most the listen's maximum of calls run at once, the rest wait.
class RpcServer {
 public:
  // More connections than this are accepted and closed at once.
  static constexpr size_t kMaxConnections = 64;
  // A connection that has brought no bind and no whole call for this long is closed, so that
  // idle or half-sent connections cannot hold every place for good. farpad calls once a second
  // while it has a connection, so no working client comes near it; one that pauses longer only
  // connects again, as after a restart of the server. Peers that hold every place keep a new
  // client out for at most this long.
  static constexpr int kDefaultIdleTimeoutMilliseconds = 30000;
  // A peer that has not taken a reply by then loses its connection, so that it cannot hold a
  // call, and with it the end of a stopped listen, forever. Shorter than the plug-in's own
  // shutdown limit.
  static constexpr int kDefaultReplyTimeoutMilliseconds = 3000;

  // Starts a thread that runs the given body; throws (as std::thread does) when none can start.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  RpcServer();
  // Tests pass a starter that fails on demand.
  explicit RpcServer(ThreadStarter startThread);
  // Stops listening, waits for calls in progress, then closes the endpoint and every connection.
  ~RpcServer();
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  // Opens "ncacn_ip_tcp" on the port written in decimal in `endpoint`. A port that is in use or
  // not a port at all is an error result; `maxCalls` is the connection backlog.
  RpcStatus UseProtseqEp(const std::string& protocolSequence, unsigned maxCalls,
                         const std::string& endpoint);
  // Same, on any free port; Endpoint() then tells which.
  RpcStatus UseProtseq(const std::string& protocolSequence, unsigned maxCalls);
  std::string Endpoint() const;

  // Applies to replies sent from then on; a negative value sets no bound.
  void SetReplyTimeout(int milliseconds) { replyTimeoutMilliseconds_ = milliseconds; }
  // Applies to every connection from its next wait on; a negative value sets no bound.
  void SetIdleTimeout(int milliseconds) { idleTimeoutMilliseconds_ = milliseconds; }

  // `dispatch` must outlive the server or its unregistration.
  RpcStatus RegisterIf(InterfaceDispatch* dispatch);
  // nullptr unregisters every interface. Calls in progress finish; new ones are refused.
  RpcStatus UnregisterIf(const InterfaceDispatch* dispatch);

  // A connection whose thread cannot start is closed and the others are still served; a listen
  // whose own thread cannot start returns kStatusOutOfResources and leaves nothing listening.
  // Serves calls until StopListening has been called and the calls in progress have finished.
  // Every connection has a thread, so `minimumCallThreads` only bounds `maxCalls` from below.
  // A stop requested while nothing listens is kept: the next Listen that would start serving
  // takes it and returns kStatusOk at once, and the one after that serves again.
  RpcStatus Listen(unsigned minimumCallThreads, unsigned maxCalls);
  // kStatusOk when a listen was running, kStatusNotListening when not; the request holds either
  // way (see Listen), so a stop that races ahead of the listen it means is never lost.
  RpcStatus StopListening();
  bool IsListening() const;

 private:
  struct Connection {
    Socket socket;  // closed, under connectionsMutex_, when the conversation ends
    std::thread thread;
    bool finished = false;  // guarded by connectionsMutex_
  };

  RpcStatus OpenEndpoint(const std::string& protocolSequence, unsigned maxCalls, uint16_t port);
  void AcceptLoop();
  void StartConnection(Socket accepted);
  void ReapFinishedConnections();
  void Serve(Connection& connection);
  void ServeCalls(Connection& connection);
  int WaitLimit(int milliseconds) const;
  // `response` and `reply` are the connection's buffers, kept from call to call.
  bool RunCall(const ServerAssociation& association, const ServerCall& call,
               const Socket& socket, std::vector<uint8_t>& response, std::vector<uint8_t>& reply);
  bool IsServed(const SyntaxId& requested) const;
  RpcStatus AdmitCall(const SyntaxId& requested, InterfaceDispatch*& dispatch);
  void FinishCall();

  ThreadStarter startThread_;
  mutable std::mutex mutex_;
  // Listen and the destructor wait on changed_; calls waiting for a place on placeFreed_, so
  // that the end of a call wakes only a thread that can go on.
  std::condition_variable changed_;
  std::condition_variable placeFreed_;
  Socket listener_;
  std::string endpoint_;
  std::vector<InterfaceDispatch*> interfaces_;
  bool listening_ = false;
  bool stopRequested_ = false;
  bool closing_ = false;
  std::atomic<bool> connectionsClosing_{false};
  std::atomic<int> replyTimeoutMilliseconds_{kDefaultReplyTimeoutMilliseconds};
  std::atomic<int> idleTimeoutMilliseconds_{kDefaultIdleTimeoutMilliseconds};
  // Opened with the endpoint and set when the server closes: ends every wait of the acceptor
  // and the connections.
  WakeSignal closingSignal_;
  unsigned maxCalls_ = 0;
  unsigned activeCalls_ = 0;
  unsigned callsWaiting_ = 0;  // calls in AdmitCall waiting for a place
  std::thread acceptor_;

  std::mutex connectionsMutex_;
  std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace rpc
