// Client runtime: parses string bindings and runs calls over one lazily made connection.
#include "rpc/runtime/RpcClient.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <optional>

#include "rpc/protocol/EndpointPort.h"
#include "rpc/runtime/HostConnect.h"
#include "rpc/runtime/KeptBuffer.h"
#include "rpc/runtime/Socket.h"

namespace rpc {

namespace {

constexpr char kProtocolSequence[] = "ncacn_ip_tcp";
// Holds a whole file list reply (32 KB and its fragments' headers) in one read.
constexpr size_t kReceiveChunk = 65536;

// Characters with a meaning in the string-binding syntax travel behind a backslash.
bool IsSpecial(char c) {
  return c == '@' || c == ':' || c == '[' || c == ']' || c == ',' || c == '=' || c == '\\';
}

std::string Escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (IsSpecial(c)) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Reads up to the first unescaped character of `stops`; false when the text ends in a lone
// backslash.
bool ReadField(const std::string& text, size_t& position, const char* stops, std::string& field) {
  field.clear();
  while (position < text.size()) {
    char c = text[position];
    if (c == '\\') {
      if (position + 1 >= text.size()) return false;
      field += text[position + 1];
      position += 2;
      continue;
    }
    if (std::string(stops).find(c) != std::string::npos) return true;
    field += c;
    ++position;
  }
  return true;
}

}  // namespace

struct RpcBinding::State {
  std::string networkAddress;
  std::string endpoint;
  uint16_t fragmentSize = kDefaultFragmentSize;
  DataRepresentation representation = kLocalDataRepresentation;
  int callTimeoutMilliseconds = RpcBinding::kDefaultCallTimeoutMilliseconds;

  std::mutex mutex;
  std::chrono::steady_clock::time_point deadline;
  std::chrono::steady_clock::time_point lastAnswer;  // the connection's last reply or bind ack
  Socket socket;
  std::optional<ClientAssociation> association;
  std::optional<HostConnector> connector;
  uint32_t nextCallId = 1;
  std::vector<uint8_t> buffer;  // received bytes not yet taken, from bufferStart on
  size_t bufferStart = 0;
  std::vector<uint8_t> chunk;   // one read's bytes, kept from call to call
  CallReply reply;              // the last call's reply, its buffer kept from call to call

  void Drop() {
    socket.Close();
    association.reset();
    lastAnswer = {};
    buffer.clear();
    bufferStart = 0;
  }

  [[noreturn]] void Fail(RpcStatus status) {
    Drop();
    throw RpcException(status);
  }

  void Send(const std::vector<uint8_t>& bytes) {
    if (!socket.SendAll(bytes.data(), bytes.size())) Fail(kStatusCallFailed);
  }

  Pdu ReceivePdu() {
    if (chunk.empty()) chunk.resize(kReceiveChunk);
    for (;;) {
      DecodeResult decoded = DecodePdu(buffer.data() + bufferStart, buffer.size() - bufferStart);
      if (decoded.status == DecodeStatus::kMessage) {
        // A whole reply comes in one read; its fragments are taken from the front without
        // moving the rest each time.
        bufferStart += decoded.consumed;
        if (bufferStart == buffer.size()) {
          buffer.clear();
          bufferStart = 0;
        }
        return std::move(decoded.pdu);
      }
      if (decoded.status == DecodeStatus::kError) Fail(kStatusProtocolError);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // The request may already have run, as with any call cut off after sending; a late reply
      // would answer the wrong call, so the connection goes too.
      long received = socket.ReceiveWithin(
          chunk.data(), chunk.size(), static_cast<int>(std::max<long long>(left.count(), 0)));
      if (received <= 0) Fail(kStatusCallFailed);
      if (bufferStart > 0) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(bufferStart));
        bufferStart = 0;
      }
      buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + received);
    }
  }

  // Between calls the server has nothing to say: a connection that has turned readable was
  // closed or reset by the server (a restarted player), or carries bytes nobody asked for.
  // Nothing of the new call has been sent yet, so connecting again repeats nothing.
  bool CachedConnectionIsStale() {
    if (buffer.size() > bufferStart) return true;
    if (std::chrono::steady_clock::now() - lastAnswer <
        std::chrono::milliseconds(RpcBinding::kRecentAnswerMilliseconds)) {
      return false;
    }
    return socket.WaitReadable(0) != Socket::Wait::kTimeout;
  }

  void EnsureConnected() {
    if (socket.IsValid() && CachedConnectionIsStale()) Drop();
    if (socket.IsValid()) return;
    uint16_t port = 0;
    if (!ParseEndpointPort(endpoint, port)) throw RpcException(kStatusInvalidEndpointFormat);
    if (!connector || connector->Port() != port) connector.emplace(networkAddress, port);
    ConnectLimits limits;
    limits.lookupMilliseconds = RpcBinding::kLookupTimeoutMilliseconds;
    limits.addressMilliseconds = RpcBinding::kConnectTimeoutMilliseconds;
    limits.maxAddresses = RpcBinding::kMaxAddressesPerConnect;
    socket = connector->Connect(limits);
    if (!socket.IsValid()) throw RpcException(kStatusServerUnavailable);
    association.reset();
    buffer.clear();
    bufferStart = 0;
  }

  void EnsureBound(const SyntaxId& interfaceId) {
    if (association) return;
    association.emplace(interfaceId, fragmentSize, representation);
    Send(association->EncodeBind(nextCallId++));
    RpcStatus status = association->AcceptBindReply(ReceivePdu());
    if (status != kStatusOk) Fail(status);
    lastAnswer = std::chrono::steady_clock::now();
  }

  void CallLocked(const SyntaxId& interfaceId, uint16_t opnum,
                  const std::vector<uint8_t>& stubData) {
    if (association && association->InterfaceId() != interfaceId) Drop();
    EnsureConnected();
    deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(callTimeoutMilliseconds);
    EnsureBound(interfaceId);
    uint32_t callId = nextCallId++;
    // Every fragment in one write, as the server sends its replies.
    std::vector<uint8_t> request;
    for (const auto& fragment : association->EncodeCall(callId, opnum, stubData)) {
      request.insert(request.end(), fragment.begin(), fragment.end());
    }
    Send(request);
    for (;;) {
      RpcStatus failure = kStatusOk;
      switch (association->AcceptReply(ReceivePdu(), reply, failure)) {
        case ClientAssociation::Progress::kNeedMore:
          break;
        case ClientAssociation::Progress::kComplete:
          lastAnswer = std::chrono::steady_clock::now();
          return;
        case ClientAssociation::Progress::kFault:
          lastAnswer = std::chrono::steady_clock::now();
          throw RpcException(failure);
        case ClientAssociation::Progress::kBroken:
          Fail(failure);
      }
    }
  }
};

RpcStatus StringBindingCompose(const std::string& objectUuid, const std::string& protocolSequence,
                               const std::string& networkAddress, const std::string& endpoint,
                               const std::string& options, std::string& stringBinding) {
  stringBinding.clear();
  if (!objectUuid.empty()) stringBinding += Escape(objectUuid) + "@";
  stringBinding += Escape(protocolSequence) + ":" + Escape(networkAddress);
  if (!endpoint.empty() || !options.empty()) {
    stringBinding += "[" + Escape(endpoint);
    if (!options.empty()) stringBinding += "," + options;
    stringBinding += "]";
  }
  return kStatusOk;
}

RpcStatus BindingFromStringBinding(const std::string& stringBinding, RpcBinding& binding) {
  size_t position = 0;
  std::string first;
  if (!ReadField(stringBinding, position, "@:", first)) return kStatusInvalidStringBinding;
  std::string protocolSequence = first;
  if (position < stringBinding.size() && stringBinding[position] == '@') {
    Uuid object;
    if (!Uuid::Parse(first, object)) return kStatusInvalidStringBinding;
    ++position;
    if (!ReadField(stringBinding, position, ":", protocolSequence)) {
      return kStatusInvalidStringBinding;
    }
  }
  if (position >= stringBinding.size() || stringBinding[position] != ':') {
    return kStatusInvalidStringBinding;
  }
  ++position;
  if (protocolSequence != kProtocolSequence) return kStatusProtseqNotSupported;

  auto state = std::make_unique<RpcBinding::State>();
  if (!ReadField(stringBinding, position, "[", state->networkAddress)) {
    return kStatusInvalidStringBinding;
  }
  if (position < stringBinding.size()) {
    ++position;  // '['
    if (!ReadField(stringBinding, position, ",]", state->endpoint)) {
      return kStatusInvalidStringBinding;
    }
    // Options after the endpoint are accepted and have no effect on this transport.
    size_t close = stringBinding.find(']', position);
    if (close == std::string::npos || close + 1 != stringBinding.size()) {
      return kStatusInvalidStringBinding;
    }
    const std::string prefix = "endpoint=";
    if (state->endpoint.compare(0, prefix.size(), prefix) == 0) {
      state->endpoint.erase(0, prefix.size());
    }
  }
  if (state->networkAddress.empty()) state->networkAddress = "localhost";
  binding.state_ = std::move(state);
  return kStatusOk;
}

RpcBinding::RpcBinding() = default;
RpcBinding::~RpcBinding() = default;
RpcBinding::RpcBinding(RpcBinding&&) noexcept = default;
RpcBinding& RpcBinding::operator=(RpcBinding&&) noexcept = default;

std::string RpcBinding::NetworkAddress() const { return state_ ? state_->networkAddress : ""; }
std::string RpcBinding::Endpoint() const { return state_ ? state_->endpoint : ""; }

void RpcBinding::SetFragmentSize(uint16_t size) {
  if (!state_) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->fragmentSize = size;
  state_->Drop();
}

void RpcBinding::SetDataRepresentation(DataRepresentation representation) {
  if (!state_) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->representation = representation;
  state_->Drop();
}

DataRepresentation RpcBinding::DataRepresentationSent() const {
  if (!state_) return kLocalDataRepresentation;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->representation;
}

void RpcBinding::SetCallTimeout(int milliseconds) {
  if (!state_) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->callTimeoutMilliseconds = std::max(milliseconds, 0);
}

void RpcBinding::Disconnect() {
  if (!state_) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->Drop();
}

CallReply RpcBinding::Call(const SyntaxId& interfaceId, uint16_t opnum,
                           const std::vector<uint8_t>& stubData) {
  CallReply copy;
  Call(interfaceId, opnum, stubData, [&](const CallReply& reply) { copy = reply; });
  return copy;
}

void RpcBinding::Call(const SyntaxId& interfaceId, uint16_t opnum,
                      const std::vector<uint8_t>& stubData,
                      const std::function<void(const CallReply&)>& read) {
  if (!state_) throw RpcException(kStatusInvalidBinding);
  State& state = *state_;
  std::unique_lock<std::mutex> lock(state.mutex, std::defer_lock);
  try {
    lock.lock();
  } catch (...) {
    throw RpcException(kStatusOutOfResources);
  }
  try {
    state.CallLocked(interfaceId, opnum, stubData);
  } catch (const RpcException&) {
    throw;  // dropped already where the connection could not go on
  } catch (const std::bad_alloc&) {
    state.Drop();
    throw RpcException(kStatusOutOfMemory);
  } catch (...) {
    state.Drop();
    throw RpcException(kStatusOutOfResources);
  }
  struct ReleaseLarge {  // whatever `read` does
    CallReply& reply;
    ~ReleaseLarge() { ReleaseIfLarge(reply.stubData); }
  } release{state.reply};
  read(state.reply);
}

}  // namespace rpc
