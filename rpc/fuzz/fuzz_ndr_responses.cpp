// Fuzzes the response-body decoders. The first byte picks the decoder and the sender's data
// representation; the rest is the body.
#include <cstdlib>
#include <cstring>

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
  std::vector<uint8_t> body(data + 1, data + size);

  if (selector & 2) {
    remote::RemoteFileList list;
    uint32_t status = 0;
    if (remote::DecodeFileListResponse(body.data(), body.size(), representation, list, status) ==
        rpc::kStatusOk) {
      std::vector<uint8_t> again = remote::EncodeFileListResponse(list, status, representation);
      // Equal except for the referent's value and the filler, which carry no meaning.
      Require(again.size() <= body.size());
      size_t arrayEnd = list.fileNames != nullptr ? 12 + size_t{list.bufferSize} : 8;
      Require(std::memcmp(again.data(), body.data(), 4) == 0);
      Require(std::memcmp(again.data() + 8, body.data() + 8, arrayEnd - 8) == 0);
      Require(std::memcmp(again.data() + again.size() - 4, body.data() + again.size() - 4, 4) == 0);
      remote::RemoteFree(list.fileNames);
    }
  } else {
    int32_t result = 0;
    if (remote::DecodeLongResponse(body.data(), body.size(), representation, result) ==
        rpc::kStatusOk) {
      Require(remote::EncodeLongResponse(result, representation) ==
              std::vector<uint8_t>(body.begin(), body.begin() + 4));
    }
  }
  return 0;
}
