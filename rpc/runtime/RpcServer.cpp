// Server runtime: connection threads feed the association state machine and run admitted calls.
#include "rpc/runtime/RpcServer.h"
#include "rpc/protocol/EndpointPort.h"
#include "rpc/runtime/KeptBuffer.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace rpc {

namespace {

constexpr char kProtocolSequence[] = "ncacn_ip_tcp";
constexpr size_t kReceiveChunk = 16384;
// Without a wake signal (the platform refused one) waits are cut into slices this long, so that
// every thread still notices the closing flags.
constexpr int kClosingPollMilliseconds = 100;

std::thread StartStdThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace

RpcServer::RpcServer() : RpcServer(StartStdThread) {}

RpcServer::RpcServer(ThreadStarter startThread) : startThread_(std::move(startThread)) {}

RpcServer::~RpcServer() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_ = true;
    connectionsClosing_ = true;
    stopRequested_ = true;
    changed_.notify_all();
    placeFreed_.notify_all();
    changed_.wait(lock, [this] { return !listening_; });
  }
  closingSignal_.Set();
  if (acceptor_.joinable()) acceptor_.join();
  std::list<std::unique_ptr<Connection>> connections;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto& connection : connections_) connection->socket.Shutdown();
    connections.swap(connections_);
  }
  for (auto& connection : connections) connection->thread.join();
}

RpcStatus RpcServer::UseProtseqEp(const std::string& protocolSequence, unsigned maxCalls,
                                  const std::string& endpoint) {
  uint16_t port = 0;
  if (!ParseEndpointPort(endpoint, port)) return kStatusInvalidEndpointFormat;
  return OpenEndpoint(protocolSequence, maxCalls, port);
}

RpcStatus RpcServer::UseProtseq(const std::string& protocolSequence, unsigned maxCalls) {
  return OpenEndpoint(protocolSequence, maxCalls, 0);
}

RpcStatus RpcServer::OpenEndpoint(const std::string& protocolSequence, unsigned maxCalls,
                                  uint16_t port) {
  if (protocolSequence != kProtocolSequence) return kStatusProtseqNotSupported;
  std::lock_guard<std::mutex> lock(mutex_);
  if (listener_.IsValid()) return kStatusDuplicateEndpoint;
  Socket::ListenError error = Socket::ListenError::kNone;
  int backlog = static_cast<int>(std::clamp(maxCalls, 5u, 200u));
  Socket listener = Socket::ListenTcp(port, backlog, error);
  if (!listener.IsValid()) {
    return error == Socket::ListenError::kAddressInUse ? kStatusDuplicateEndpoint
                                                       : kStatusCantCreateEndpoint;
  }
  endpoint_ = std::to_string(listener.LocalPort());
  listener_ = std::move(listener);
  // Here rather than at construction, so that a plug-in that makes its server on the player's
  // thread does no network work there. Without it every wait is cut into short slices.
  closingSignal_.Open();
  return kStatusOk;
}

std::string RpcServer::Endpoint() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return endpoint_;
}

RpcStatus RpcServer::RegisterIf(InterfaceDispatch* dispatch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(interfaces_.begin(), interfaces_.end(), dispatch) != interfaces_.end()) {
    return kStatusAlreadyRegistered;
  }
  interfaces_.push_back(dispatch);
  return kStatusOk;
}

RpcStatus RpcServer::UnregisterIf(const InterfaceDispatch* dispatch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dispatch == nullptr) {
    interfaces_.clear();
    return kStatusOk;
  }
  auto found = std::find(interfaces_.begin(), interfaces_.end(), dispatch);
  if (found == interfaces_.end()) return kStatusUnknownIf;
  interfaces_.erase(found);
  return kStatusOk;
}

RpcStatus RpcServer::Listen(unsigned minimumCallThreads, unsigned maxCalls) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!listener_.IsValid()) return kStatusNoProtseqsRegistered;
  if (listening_) return kStatusAlreadyListening;
  if (maxCalls == 0 || maxCalls < minimumCallThreads) return kStatusMaxCallsTooSmall;
  if (closing_) return kStatusNotListening;
  if (stopRequested_) {
    stopRequested_ = false;
    return kStatusOk;
  }
  // The acceptor starts before the server counts as listening, so a failure leaves no state behind.
  if (!acceptor_.joinable()) {
    try {
      acceptor_ = startThread_([this] { AcceptLoop(); });
    } catch (...) {
      return kStatusOutOfResources;
    }
  }
  listening_ = true;
  maxCalls_ = maxCalls;
  changed_.notify_all();
  changed_.wait(lock, [this] { return stopRequested_ && activeCalls_ == 0; });
  listening_ = false;
  stopRequested_ = false;
  changed_.notify_all();
  placeFreed_.notify_all();
  return kStatusOk;
}

RpcStatus RpcServer::StopListening() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopRequested_ = true;
  changed_.notify_all();
  placeFreed_.notify_all();
  return listening_ ? kStatusOk : kStatusNotListening;
}

bool RpcServer::IsListening() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return listening_ && !stopRequested_;
}

int RpcServer::WaitLimit(int milliseconds) const {
  if (closingSignal_.IsValid()) return milliseconds;
  return milliseconds == Socket::kNoTimeout ? kClosingPollMilliseconds
                                            : std::min(milliseconds, kClosingPollMilliseconds);
}

void RpcServer::AcceptLoop() {
  for (;;) {
    Socket::Wait wait = listener_.WaitReadable(WaitLimit(Socket::kNoTimeout), closingSignal_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closing_) return;
    }
    if (wait != Socket::Wait::kReady) continue;
    Socket accepted = listener_.Accept();
    if (!accepted.IsValid()) continue;
    // Finished threads are joined here, so their places are free before the count below.
    ReapFinishedConnections();
    StartConnection(std::move(accepted));
  }
}

void RpcServer::StartConnection(Socket accepted) {
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  if (connections_.size() >= kMaxConnections) return;  // closes the newcomer
  // Out of memory or threads refuses this one connection (its socket closes on the way out); an
  // exception leaving this thread would end the host's process.
  try {
    connections_.push_back(std::make_unique<Connection>());
  } catch (...) {
    return;
  }
  Connection& connection = *connections_.back();
  connection.socket = std::move(accepted);
  try {
    connection.thread = startThread_([this, &connection] { Serve(connection); });
  } catch (...) {
    connections_.pop_back();
  }
}

void RpcServer::ReapFinishedConnections() {
  std::list<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->finished) {
        finished.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : finished) connection->thread.join();
}

void RpcServer::Serve(Connection& connection) {
  // Out of memory ends this conversation only; nothing may leave a connection thread.
  try {
    ServeCalls(connection);
  } catch (...) {
  }
  // The handle goes now rather than when the thread is reaped at some later accept; under the
  // lock, so that the destructor's shutdown never meets a released handle.
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  connection.socket.Close();
  connection.finished = true;
}

void RpcServer::ServeCalls(Connection& connection) {
  using Clock = std::chrono::steady_clock;
  ServerAssociation association([this](const SyntaxId& requested) { return IsServed(requested); },
                                endpoint_);
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> chunk(kReceiveChunk);
  std::vector<uint8_t> response;
  std::vector<uint8_t> reply;
  // Only a bind or a whole call moves the conversation on: bytes that trickle in, fragments of
  // a call that never ends and PDUs that need no answer all leave the clock running.
  Clock::time_point idleSince = Clock::now();
  bool open = true;
  while (open && !connectionsClosing_) {
    int limit = Socket::kNoTimeout;
    if (const int idle = idleTimeoutMilliseconds_; idle >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(
          idleSince + std::chrono::milliseconds(idle) - Clock::now());
      if (left.count() <= 0) break;
      limit = static_cast<int>(left.count());
    }
    Socket::Wait wait = connection.socket.WaitReadable(WaitLimit(limit), closingSignal_);
    if (wait == Socket::Wait::kTimeout) continue;
    if (wait != Socket::Wait::kReady) break;
    long received = connection.socket.ReceiveAvailable(chunk.data(), chunk.size());
    if (received == Socket::kNothingYet) continue;  // the wait reported bytes read already
    if (received <= 0) break;
    buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + received);
    size_t offset = 0;
    while (open) {
      const uint8_t* next = buffer.data() + offset;
      const size_t size = buffer.size() - offset;
      DecodeResult decoded = DecodePdu(next, size);
      // A bind of a protocol version we do not speak still gets its answer.
      if (decoded.status == DecodeStatus::kError) decoded = DecodeOtherVersionBind(next, size);
      if (decoded.status == DecodeStatus::kNeedMore) break;
      if (decoded.status == DecodeStatus::kError) {
        open = false;
        break;
      }
      offset += decoded.consumed;
      ServerAssociation::Step step = association.Receive(decoded.pdu);
      const bool movesOn = !step.replies.empty() || step.call.has_value();
      for (const auto& answer : step.replies) {
        open = open &&
               connection.socket.SendAll(answer.data(), answer.size(), replyTimeoutMilliseconds_);
      }
      if (step.close) open = false;
      if (open && step.call) {
        open = RunCall(association, *step.call, connection.socket, response, reply);
        ReleaseIfLarge(response);
        ReleaseIfLarge(reply);
      }
      if (movesOn) idleSince = Clock::now();
    }
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
  }
}

bool RpcServer::RunCall(const ServerAssociation& association, const ServerCall& call,
                        const Socket& socket, std::vector<uint8_t>& response,
                        std::vector<uint8_t>& reply) {
  InterfaceDispatch* dispatch = nullptr;
  RpcStatus status = AdmitCall(call.abstractSyntax, dispatch);
  if (status != kStatusOk) {
    auto fault = association.Reply(call, status, {}, true);
    return socket.SendAll(fault.front().data(), fault.front().size(), replyTimeoutMilliseconds_);
  }

  response.clear();
  bool didNotExecute = false;
  if (call.opnum >= dispatch->ProcedureCount()) {
    status = kStatusProcnumOutOfRange;
    didNotExecute = true;
  } else {
    try {
      status = dispatch->Invoke(call.opnum, call.stubData, call.representation, response);
    } catch (const RpcException& e) {
      status = e.Status();
    } catch (const std::bad_alloc&) {
      status = kStatusOutOfMemory;
    } catch (...) {
      status = kStatusCallFailed;
    }
    didNotExecute = status == kStatusBadStubData;
  }
  bool sent = true;
  // One deadline for the whole reply, so a peer that reads a trickle cannot stretch it.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(replyTimeoutMilliseconds_.load());
  try {
    // Every fragment in one write: each write is a system call, and under Wine two trips to its
    // server, so a list of six fragments took six times the cost of one.
    association.Reply(call, status, response, didNotExecute, reply);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    int limit = replyTimeoutMilliseconds_ < 0
                    ? Socket::kNoTimeout
                    : static_cast<int>(std::max<long long>(left.count(), 0));
    sent = socket.SendAll(reply.data(), reply.size(), limit);
  } catch (const std::bad_alloc&) {
    sent = false;
  }
  // The call ends only once its reply is out, so a stop never cuts off the reply.
  FinishCall();
  return sent;
}

bool RpcServer::IsServed(const SyntaxId& requested) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(interfaces_.begin(), interfaces_.end(), [&](InterfaceDispatch* served) {
    return ServesInterface(served->Identity(), requested);
  });
}

RpcStatus RpcServer::AdmitCall(const SyntaxId& requested, InterfaceDispatch*& dispatch) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++callsWaiting_;
  placeFreed_.wait(lock, [this] {
    return closing_ || !listening_ || stopRequested_ || activeCalls_ < maxCalls_;
  });
  --callsWaiting_;
  auto found = std::find_if(interfaces_.begin(), interfaces_.end(), [&](InterfaceDispatch* d) {
    return ServesInterface(d->Identity(), requested);
  });
  if (found == interfaces_.end()) return kStatusUnknownIf;
  if (closing_ || !listening_ || stopRequested_) return kStatusServerTooBusy;
  dispatch = *found;
  ++activeCalls_;
  return kStatusOk;
}

void RpcServer::FinishCall() {
  std::lock_guard<std::mutex> lock(mutex_);
  --activeCalls_;
  // Only a call waiting for a place or a stopped Listen waiting for the last call can go on;
  // any other wake-up costs a switch to a thread that only waits again.
  if (callsWaiting_ > 0) placeFreed_.notify_one();
  if (stopRequested_ && activeCalls_ == 0) changed_.notify_all();
}

}  // namespace rpc
