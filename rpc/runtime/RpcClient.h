// The client runtime: string bindings, and a binding that connects, binds and carries calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rpc/protocol/ClientAssociation.h"
#include "rpc/protocol/Ndr.h"
#include "rpc/protocol/Pdu.h"
#include "rpc/protocol/RpcStatus.h"

namespace rpc {

// "[object@]protseq:address[endpoint,options]", with the syntax's special characters escaped.
RpcStatus StringBindingCompose(const std::string& objectUuid, const std::string& protocolSequence,
                               const std::string& networkAddress, const std::string& endpoint,
                               const std::string& options, std::string& stringBinding);

class RpcBinding;

// Makes `binding` from a string binding. Nothing is sent: the first call connects.
RpcStatus BindingFromStringBinding(const std::string& stringBinding, RpcBinding& binding);

// One server address with at most one connection, made on the first call and made again after
// it broke. Calls on one binding run one after another.
class RpcBinding {
 public:
  // Generous: a call that the server has taken but not answered by then is given up.
  static constexpr int kDefaultCallTimeoutMilliseconds = 30000;
  // Connecting, before the call's own timeout starts: the name service is awaited 2 s, then
  // each of the host's addresses (at most 4 of one lookup) gets 1 s of its own, so that a
  // refusal or silence on one (localhost's ::1 with a server on IPv4 alone) goes on to the next.
  // The address that answered is tried first next time, without a lookup. A server on the LAN
  // answers a connect within milliseconds; a window must never wait for any of this (farpad
  // calls from a worker thread).
  static constexpr int kLookupTimeoutMilliseconds = 2000;
  static constexpr int kConnectTimeoutMilliseconds = 1000;
  static constexpr size_t kMaxAddressesPerConnect = 4;
  // Before a call, a cached connection is checked for a close by the server (a restarted
  // player) unless it answered within this time: back-to-back calls skip the check, which
  // under Wine cost three trips to its server a call. A server that closes the connection
  // within this time fails the next call, as one that closes it just after the check does.
  static constexpr int kRecentAnswerMilliseconds = 20;

  RpcBinding();
  ~RpcBinding();
  RpcBinding(RpcBinding&&) noexcept;
  RpcBinding& operator=(RpcBinding&&) noexcept;

  // An empty binding fails every call with kStatusInvalidBinding.
  bool IsEmpty() const { return state_ == nullptr; }
  std::string NetworkAddress() const;
  std::string Endpoint() const;

  // The fragment size offered at bind (never below the minimum every peer accepts).
  void SetFragmentSize(uint16_t size);
  // The data representation of what this client sends; lets tests play a big-endian peer.
  void SetDataRepresentation(DataRepresentation representation);
  DataRepresentation DataRepresentationSent() const;

  // How long one call, its bind included, may wait for the server's answers once connected
  // (connecting has its own bounds, above). When it runs out
  // the call fails with kStatusCallFailed (the request may have run, so it is not the
  // did-not-execute status) and the connection is dropped.
  void SetCallTimeout(int milliseconds);

  // Sends one call and returns the reply body. Every failure, out of memory and failing thread
  // primitives included, throws RpcException; one that leaves the connection in an unknown
  // state drops it, so no later call can take an earlier reply's rest for its own. A cached
  // connection that the server has closed since (a restarted server) is made anew first
  // (see kRecentAnswerMilliseconds).
  CallReply Call(const SyntaxId& interfaceId, uint16_t opnum, const std::vector<uint8_t>& stubData);
  // The same call, with the reply lent to `read` for the call's length instead of returned: its
  // buffer stays with the binding from call to call. A file list is 32 KB; taking and freeing
  // that each call made the heap commit and decommit its top every call. What `read` throws
  // reaches the caller, and the connection stays as the call left it.
  void Call(const SyntaxId& interfaceId, uint16_t opnum, const std::vector<uint8_t>& stubData,
            const std::function<void(const CallReply&)>& read);

  // Drops the connection, if any; the next call connects again.
  void Disconnect();

 private:
  friend RpcStatus BindingFromStringBinding(const std::string&, RpcBinding&);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rpc
