// Status codes of the RPC runtime, the fault codes that travel on the wire, and the one exception type.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rpc {

// Values are the platform's RPC status numbers so that callers and peers see familiar codes.
using RpcStatus = uint32_t;

constexpr RpcStatus kStatusOk = 0;                        // RPC_S_OK
constexpr RpcStatus kStatusAccessDenied = 5;              // RPC_S_ACCESS_DENIED
constexpr RpcStatus kStatusOutOfMemory = 14;              // RPC_S_OUT_OF_MEMORY
constexpr RpcStatus kStatusServerOutOfMemory = 1130;      // ERROR_NOT_ENOUGH_SERVER_MEMORY
constexpr RpcStatus kStatusInvalidStringBinding = 1700;   // RPC_S_INVALID_STRING_BINDING
constexpr RpcStatus kStatusInvalidBinding = 1702;         // RPC_S_INVALID_BINDING
constexpr RpcStatus kStatusProtseqNotSupported = 1703;    // RPC_S_PROTSEQ_NOT_SUPPORTED
constexpr RpcStatus kStatusInvalidEndpointFormat = 1706;  // RPC_S_INVALID_ENDPOINT_FORMAT
constexpr RpcStatus kStatusInvalidNetAddr = 1707;         // RPC_S_INVALID_NET_ADDR
constexpr RpcStatus kStatusAlreadyRegistered = 1711;      // RPC_S_ALREADY_REGISTERED
constexpr RpcStatus kStatusAlreadyListening = 1713;       // RPC_S_ALREADY_LISTENING
constexpr RpcStatus kStatusNoProtseqsRegistered = 1714;   // RPC_S_NO_PROTSEQS_REGISTERED
constexpr RpcStatus kStatusNotListening = 1715;           // RPC_S_NOT_LISTENING
constexpr RpcStatus kStatusUnknownIf = 1717;              // RPC_S_UNKNOWN_IF
constexpr RpcStatus kStatusCantCreateEndpoint = 1720;     // RPC_S_CANT_CREATE_ENDPOINT
constexpr RpcStatus kStatusOutOfResources = 1721;         // RPC_S_OUT_OF_RESOURCES
constexpr RpcStatus kStatusServerUnavailable = 1722;      // RPC_S_SERVER_UNAVAILABLE
constexpr RpcStatus kStatusServerTooBusy = 1723;          // RPC_S_SERVER_TOO_BUSY
constexpr RpcStatus kStatusCallFailed = 1726;             // RPC_S_CALL_FAILED
constexpr RpcStatus kStatusCallFailedDne = 1727;          // RPC_S_CALL_FAILED_DNE
constexpr RpcStatus kStatusProtocolError = 1728;          // RPC_S_PROTOCOL_ERROR
constexpr RpcStatus kStatusUnsupportedTransSyn = 1730;    // RPC_S_UNSUPPORTED_TRANS_SYN
constexpr RpcStatus kStatusUnsupportedType = 1732;        // RPC_S_UNSUPPORTED_TYPE
constexpr RpcStatus kStatusInvalidBound = 1734;           // RPC_S_INVALID_BOUND
constexpr RpcStatus kStatusDuplicateEndpoint = 1740;      // RPC_S_DUPLICATE_ENDPOINT
constexpr RpcStatus kStatusMaxCallsTooSmall = 1742;       // RPC_S_MAX_CALLS_TOO_SMALL
constexpr RpcStatus kStatusProcnumOutOfRange = 1745;      // RPC_S_PROCNUM_OUT_OF_RANGE
constexpr RpcStatus kStatusNullRefPointer = 1780;         // RPC_X_NULL_REF_POINTER
constexpr RpcStatus kStatusBadStubData = 1783;            // RPC_X_BAD_STUB_DATA
constexpr RpcStatus kStatusUnknownAuthnService = 1747;    // RPC_S_UNKNOWN_AUTHN_SERVICE

// Fault codes as they travel in a fault PDU (the NCA status space).
constexpr uint32_t kNcaFaultUnspec = 0x1c000012;
constexpr uint32_t kNcaFaultRemoteNoMemory = 0x1c00001b;
constexpr uint32_t kNcaInvalidPresContextId = 0x1c00001c;
constexpr uint32_t kNcaOpRangeError = 0x1c010002;
constexpr uint32_t kNcaUnknownIf = 0x1c010003;
constexpr uint32_t kNcaProtoError = 0x1c01000b;
constexpr uint32_t kNcaServerTooBusy = 0x1c010014;
constexpr uint32_t kNcaUnsupportedType = 0x1c010017;
// The platform sends bad stub data under its own status number rather than an NCA code.
constexpr uint32_t kNcaFaultNdr = kStatusBadStubData;

// The fault code a server puts on the wire for a runtime status.
uint32_t StatusToFault(RpcStatus status);
// The status a client reports for a fault code received from a server.
RpcStatus FaultToStatus(uint32_t fault);

// Every RPC failure a caller sees: cannot connect, bind rejected, fault, broken connection.
class RpcException : public std::runtime_error {
 public:
  explicit RpcException(RpcStatus status);
  RpcStatus Status() const { return status_; }

 private:
  RpcStatus status_;
};

}  // namespace rpc
