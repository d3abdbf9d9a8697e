// Mapping between runtime statuses and wire fault codes.
#include "rpc/protocol/RpcStatus.h"

namespace rpc {

namespace {

struct FaultPair {
  RpcStatus status;
  uint32_t fault;
};

// First match wins in each direction, so the preferred spelling of a status comes first.
constexpr FaultPair kFaultPairs[] = {
    {kStatusProcnumOutOfRange, kNcaOpRangeError},
    {kStatusUnknownIf, kNcaUnknownIf},
    {kStatusProtocolError, kNcaProtoError},
    {kStatusServerTooBusy, kNcaServerTooBusy},
    {kStatusUnsupportedType, kNcaUnsupportedType},
    {kStatusServerOutOfMemory, kNcaFaultRemoteNoMemory},
    {kStatusOutOfMemory, kNcaFaultRemoteNoMemory},
    {kStatusCallFailed, kNcaFaultUnspec},
    {kStatusUnknownIf, kNcaInvalidPresContextId},
};

}  // namespace

uint32_t StatusToFault(RpcStatus status) {
  for (const FaultPair& pair : kFaultPairs) {
    if (pair.status == status) return pair.fault;
  }
  return status;
}

RpcStatus FaultToStatus(uint32_t fault) {
  for (const FaultPair& pair : kFaultPairs) {
    if (pair.fault == fault) return pair.status;
  }
  return fault;
}

RpcException::RpcException(RpcStatus status)
    : std::runtime_error("RPC failure, status " + std::to_string(status)), status_(status) {}

}  // namespace rpc
