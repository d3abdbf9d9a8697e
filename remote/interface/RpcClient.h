// The client runtime: string bindings, and a binding that connects, binds and carries calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ClientAssociation.h"
#include "Ndr.h"
#include "Pdu.h"
#include "RpcStatus.h"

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

  // How long one call, its bind included, may wait for the server's answers. When it runs out
  // the call fails with kStatusCallFailed (the request may have run, so it is not the
  // did-not-execute status) and the connection is dropped.
  void SetCallTimeout(int milliseconds);

  // Sends one call and returns the reply body; every failure throws RpcException.
  CallReply Call(const SyntaxId& interfaceId, uint16_t opnum, const std::vector<uint8_t>& stubData);

  // Drops the connection, if any; the next call connects again.
  void Disconnect();

 private:
  friend RpcStatus BindingFromStringBinding(const std::string&, RpcBinding&);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rpc
