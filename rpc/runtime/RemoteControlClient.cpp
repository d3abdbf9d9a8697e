// Client-side marshalling of the five procedures.
#include "rpc/runtime/RemoteControlClient.h"

#include <algorithm>
#include <new>

#include "rpc/protocol/RemoteControlNdr.h"

namespace remote {

namespace {

// One call whose reply is a single long.
int32_t LongCall(rpc::RpcBinding& binding, uint16_t opnum, const std::vector<uint8_t>& request) {
  // Filled by the callback while Call still holds the reply.
  int32_t result = 0;
  binding.Call(RemoteControlInterface(), opnum, request, [&](const rpc::CallReply& reply) {
    // Decoding happens inside the callback, because the binding's reply buffer may be released
    // once `read` returns.
    rpc::RpcStatus status = DecodeLongResponse(reply.stubData.data(), reply.stubData.size(),
                                               reply.representation, result);
    // A decode failure is thrown out through Call to the caller.
    if (status != rpc::kStatusOk) throw rpc::RpcException(status);
  });
  return result;
}

// Marshalling allocates too: its failures reach the caller as the runtime's one exception.
template <typename Call>
auto Guarded(Call call) -> decltype(call()) {
  // RpcException passes through unchanged; bad_alloc becomes out-of-memory and anything else
  // becomes out-of-resources.
  try {
    return call();
  } catch (const rpc::RpcException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw rpc::RpcException(rpc::kStatusOutOfMemory);
  } catch (...) {
    throw rpc::RpcException(rpc::kStatusOutOfResources);
  }
}

}  // namespace

int32_t RemoteControlClient::RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) {
  return Guarded([&] {
    // Requests go out in the binding's representation, which tests may set to big-endian.
    return LongCall(clientBinding_, kRemoteSendMessage,
                    EncodeSendMessageRequest({message, wParam, lParam},
                                             clientBinding_.DataRepresentationSent()));
  });
}

uint32_t RemoteControlClient::RemoteGetFileList(rpc::RpcBinding& binding, RemoteFileList* list) {
  // Checked before any marshalling, so no call is sent for a null list.
  if (list == nullptr) throw rpc::RpcException(rpc::kStatusNullRefPointer);
  return Guarded([&] {
    uint32_t status = 0;
    // Decoded into a local copy, so *list is assigned only after a successful decode and is
    // untouched on any failure.
    RemoteFileList received;
    // Uses the binding passed in, not clientBinding_, and sends an empty request body.
    binding.Call(RemoteControlInterface(), kRemoteGetFileList, {}, [&](const rpc::CallReply& reply) {
      rpc::RpcStatus decoded = DecodeFileListResponse(reply.stubData.data(), reply.stubData.size(),
                                                      reply.representation, received, status);
      if (decoded != rpc::kStatusOk) throw rpc::RpcException(decoded);
    });
    *list = received;
    return status;
  });
}

int32_t RemoteControlClient::RemoteChangeDirectory(const char* text) {
  // A null text throws before anything is encoded or sent.
  if (text == nullptr) throw rpc::RpcException(rpc::kStatusNullRefPointer);
  return Guarded([&] {
    return LongCall(clientBinding_, kRemoteChangeDirectory,
                    EncodeTextRequest(text, clientBinding_.DataRepresentationSent()));
  });
}

int32_t RemoteControlClient::RemoteAddFile(const char* text) {
  // Same rule as RemoteChangeDirectory: null is refused before sending.
  if (text == nullptr) throw rpc::RpcException(rpc::kStatusNullRefPointer);
  return Guarded([&] {
    return LongCall(clientBinding_, kRemoteAddFile,
                    EncodeTextRequest(text, clientBinding_.DataRepresentationSent()));
  });
}

void RemoteControlClient::RemoteStopServer() {
  // The reply is empty; stray bytes from a lenient server are ignored.
  Guarded([&] { clientBinding_.Call(RemoteControlInterface(), kRemoteStopServer, {}); });
}

std::string FileListText(const RemoteFileList& list, size_t capacity) {
  // A zero capacity returns early because capacity - 1 would wrap around.
  if (list.fileNames == nullptr || capacity == 0) return {};
  // With bufferSize 10 and capacity 5 the limit is 4; if no zero appears in those 4 bytes, find
  // returns the limit and all 4 are kept.
  const size_t limit = std::min<size_t>(list.bufferSize, capacity - 1);
  const uint8_t* end = std::find(list.fileNames, list.fileNames + limit, 0);
  return std::string(reinterpret_cast<const char*>(list.fileNames),
                     static_cast<size_t>(end - list.fileNames));
}

}  // namespace remote
