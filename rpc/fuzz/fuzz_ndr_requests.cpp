// Fuzzes the request-body decoders. The first byte picks the decoder and the sender's data
// representation; the rest is the body.
#include <cstdlib>
#include <cstring>
#include <string>

#include "rpc/protocol/RemoteControlNdr.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t selector = data[0];
  rpc::DataRepresentation representation;
  representation.integer = (selector & 1) ? rpc::DataRepresentation::kLittleEndian
                                          : rpc::DataRepresentation::kBigEndian;
  representation.character =
      (selector & 2) ? rpc::DataRepresentation::kEbcdic : rpc::DataRepresentation::kAscii;
  // An exact-size copy, so that any read past the body is caught.
  std::vector<uint8_t> body(data + 1, data + size);

  if (selector & 4) {
    std::string converted;
    const char* text = nullptr;
    if (remote::DecodeTextRequest(body.data(), body.size(), representation, converted, text) ==
        rpc::kStatusOk) {
      std::vector<uint8_t> again = remote::EncodeTextRequest(text, representation);
      Require(again.size() <= body.size());
      Require(std::memcmp(again.data(), body.data(), again.size()) == 0);
    }
  } else {
    remote::SendMessageRequest request;
    if (remote::DecodeSendMessageRequest(body.data(), body.size(), representation, request) ==
        rpc::kStatusOk) {
      std::vector<uint8_t> again = remote::EncodeSendMessageRequest(request, representation);
      Require(again.size() == 12 && std::memcmp(again.data(), body.data(), 12) == 0);
    } else {
      Require(body.size() < 12);
    }
  }
  return 0;
}
