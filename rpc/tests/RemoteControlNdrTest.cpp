// The request and response bodies of the five procedures, byte for byte, and their refusals.
#include "rpc/protocol/RemoteControlNdr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace remote {
namespace {

using rpc::kBigEndianDataRepresentation;
using rpc::kLocalDataRepresentation;
using rpc::kStatusBadStubData;
using rpc::kStatusOk;

// Builds a byte vector from int literals, keeping only the low 8 bits of each, so hex values,
// character literals and plain numbers can be mixed in one list: 'a' becomes 0x61 and 0xff stays
// 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Reads a little-endian 32-bit word. vector::at throws if the body is shorter than offset + 4, so
// a truncated body fails the test instead of being read past its end. For example, the bytes 0x00
// 0x80 0x00 0x00 give 32768.
uint32_t WordAt(const std::vector<uint8_t>& body, size_t offset) {
  return body.at(offset) | (uint32_t{body.at(offset + 1)} << 8) |
         (uint32_t{body.at(offset + 2)} << 16) | (uint32_t{body.at(offset + 3)} << 24);
}

// Pairs one request with its expected encodings: little for the default, local representation and
// big for kBigEndianDataRepresentation.
struct SendMessageCase {
  SendMessageRequest request;
  std::vector<uint8_t> little;
  std::vector<uint8_t> big;
};

// Each argument is one 4-byte word with no padding. For example, 273 is 0x111, so the
// little-endian bytes are 11 01 00 00 and the big-endian bytes are 00 00 01 11. In the same way,
// 40045 is 0x9c6d, and INT32_MIN is 0x80000000.
TEST(SendMessageBodyTest, ThreeWordsAtOffsetsZeroFourEight) {
  const SendMessageCase cases[] = {
      {{273, 40045, 0},
       Bytes({0x11, 0x01, 0, 0, 0x6d, 0x9c, 0, 0, 0, 0, 0, 0}),
       Bytes({0, 0, 0x01, 0x11, 0, 0, 0x9c, 0x6d, 0, 0, 0, 0})},
      {{1024, -1, INT32_MIN},
       Bytes({0, 4, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0x80}),
       Bytes({0, 0, 4, 0, 0xff, 0xff, 0xff, 0xff, 0x80, 0, 0, 0})},
  };
  for (const SendMessageCase& c : cases) {
    // The one-argument encoder must produce the little-endian bytes, which is why those bytes are
    // decoded with kLocalDataRepresentation below.
    EXPECT_EQ(EncodeSendMessageRequest(c.request), c.little);
    EXPECT_EQ(EncodeSendMessageRequest(c.request, kBigEndianDataRepresentation), c.big);
    // Each encoding must decode back to the same three values when read with its own
    // representation, which proves the decoder swaps bytes for big-endian input.
    for (const auto& [bytes, representation] :
         {std::make_pair(c.little, kLocalDataRepresentation),
          std::make_pair(c.big, kBigEndianDataRepresentation)}) {
      SendMessageRequest decoded;
      ASSERT_EQ(DecodeSendMessageRequest(bytes.data(), bytes.size(), representation, decoded),
                kStatusOk);
      EXPECT_EQ(decoded.message, c.request.message);
      EXPECT_EQ(decoded.wParam, c.request.wParam);
      EXPECT_EQ(decoded.lParam, c.request.lParam);
    }
  }
}

// The encoded body is 12 bytes, so sizes 0 through 11 must all be refused. Any bytes after the
// third word are not read.
TEST(SendMessageBodyTest, EveryShortBodyIsBadStubDataAndTrailingBytesAreIgnored) {
  std::vector<uint8_t> body = EncodeSendMessageRequest({1, 2, 3});
  SendMessageRequest decoded;
  for (size_t size = 0; size < body.size(); ++size) {
    EXPECT_EQ(DecodeSendMessageRequest(body.data(), size, kLocalDataRepresentation, decoded),
              kStatusBadStubData);
  }
  // Three extra bytes are appended; decoding must still succeed, and lParam is still taken from
  // offset 8.
  body.insert(body.end(), {7, 7, 7});
  EXPECT_EQ(DecodeSendMessageRequest(body.data(), body.size(), kLocalDataRepresentation, decoded),
            kStatusOk);
  EXPECT_EQ(decoded.lParam, 3);
}

// A long response is a single signed word. For example, -2 is written in two's complement as fe ff
// ff ff.
TEST(LongResponseBodyTest, OneWordInEitherOrder) {
  EXPECT_EQ(EncodeLongResponse(1), Bytes({1, 0, 0, 0}));
  EXPECT_EQ(EncodeLongResponse(-2), Bytes({0xfe, 0xff, 0xff, 0xff}));
  int32_t result = 0;
  std::vector<uint8_t> big = Bytes({0x12, 0x34, 0x56, 0x78});
  ASSERT_EQ(DecodeLongResponse(big.data(), big.size(), kBigEndianDataRepresentation, result),
            kStatusOk);
  // Read big-endian, the bytes 12 34 56 78 give 0x12345678. The same three bytes in the next check
  // are too few for a word in either order.
  EXPECT_EQ(result, 0x12345678);
  EXPECT_EQ(DecodeLongResponse(big.data(), 3, kLocalDataRepresentation, result),
            kStatusBadStubData);
}

// Pairs a text with its exact encoded request body.
struct TextCase {
  const char* text;
  std::vector<uint8_t> body;
};

// A text is encoded as a maximum count, a zero offset and an actual count, then the characters and
// their terminating zero, with no padding after them. Both counts include the zero: "" gives count
// 1 and a 13-byte body, and "abc" gives count 4 and a 16-byte body. The byte 0xe9 passes through
// unchanged under the local representation.
TEST(TextBodyTest, CountsOffsetCharactersAndZero) {
  const TextCase cases[] = {
      {"", Bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0})},
      {"abc", Bytes({4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0})},
      {"C:\\M\xe9", Bytes({6, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 'C', ':', '\\', 'M', 0xe9, 0})},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EncodeTextRequest(c.text), c.body);
    std::string converted;
    const char* text = nullptr;
    ASSERT_EQ(DecodeTextRequest(c.body.data(), c.body.size(), kLocalDataRepresentation, converted,
                                text),
              kStatusOk);
    // The decoder reports the text through the `text` out-pointer, not through its return value.
    EXPECT_STREQ(text, c.text);
    // Not copied: the text lies inside the received body.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(text), c.body.data() + 12);
  }
}

// Under the big-endian representation, only the counts are read in big-endian order: 00 00 00 03
// is 3. The characters themselves are single bytes and are read as they stand.
TEST(TextBodyTest, BigEndianCountsAndEbcdicCharactersAreConverted) {
  std::vector<uint8_t> big = Bytes({0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 'h', 'i', 0});
  std::string converted;
  const char* text = nullptr;
  ASSERT_EQ(DecodeTextRequest(big.data(), big.size(), kBigEndianDataRepresentation, converted,
                              text),
            kStatusOk);
  EXPECT_STREQ(text, "hi");

  // Only the character field changes here, so the integer counts in this body stay little-endian.
  // Only the characters are translated, both when encoding and when decoding.
  rpc::DataRepresentation ebcdic = kLocalDataRepresentation;
  ebcdic.character = rpc::DataRepresentation::kEbcdic;
  std::vector<uint8_t> body = Bytes({3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xC1, 0xF1, 0});
  EXPECT_EQ(EncodeTextRequest("A1", ebcdic), body);
  ASSERT_EQ(DecodeTextRequest(body.data(), body.size(), ebcdic, converted, text), kStatusOk);
  EXPECT_STREQ(text, "A1");
}

// PrintTo gives gtest a readable name for each failing parameter, and the same name becomes the
// test-name suffix in the instantiation below.
struct BadTextCase {
  const char* name;
  std::vector<uint8_t> body;
  friend void PrintTo(const BadTextCase& c, std::ostream* os) { *os << c.name; }
};

class BadTextTest : public ::testing::TestWithParam<BadTextCase> {};

// Every malformed body must be refused with bad stub data, never accepted and never read past its
// end.
TEST_P(BadTextTest, IsBadStubData) {
  std::string converted;
  const char* text = nullptr;
  const auto& body = GetParam().body;
  EXPECT_EQ(DecodeTextRequest(body.data(), body.size(), kLocalDataRepresentation, converted, text),
            kStatusBadStubData);
}

// The cases are: a maximum count of 4 against an actual count of 3; an offset of 1; counts of
// zero, since every text must carry at least its zero; a last character that is not zero; a zero
// at index 1 of 3; a count of 9 with only 2 bytes after the counts; a count of 0xffffffff; and a
// body of 10 bytes that cuts off inside the actual count. The lambda turns each case's name into
// the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTextTest,
    ::testing::Values(
        BadTextCase{"CountsDisagree", Bytes({4, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0})},
        BadTextCase{"NonZeroOffset", Bytes({3, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0})},
        BadTextCase{"NoCharactersAtAll", Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        BadTextCase{"LacksTheZero", Bytes({3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'})},
        BadTextCase{"ZeroBeforeTheEnd", Bytes({3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 0})},
        BadTextCase{"CountOverrunsBody", Bytes({9, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 'a', 0})},
        BadTextCase{"HugeCount",
                    Bytes({0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0})},
        BadTextCase{"CutInsideCounts", Bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 0})}),
    [](const ::testing::TestParamInfo<BadTextCase>& info) { return info.param.name; });

// "playlist.m3u" has 12 characters, so its body is 12 + 13 = 25 bytes. Every size from 0 to 24
// cuts off either the counts, the characters or the terminating zero, and each must be refused.
TEST(TextBodyTest, EveryPrefixOfAValidBodyIsRefused) {
  std::vector<uint8_t> body = EncodeTextRequest("playlist.m3u");
  std::string converted;
  const char* text = nullptr;
  for (size_t size = 0; size < body.size(); ++size) {
    EXPECT_EQ(DecodeTextRequest(body.data(), size, kLocalDataRepresentation, converted, text),
              kStatusBadStubData)
        << size;
  }
}

// The file-list response holds the bufferSize word at offset 0, a nonzero referent at 4, the
// conformance count at 8, bufferSize bytes from 12, and then the status. With 32768 bytes, the
// status lands at 12 + 32768 = 32780 and the body is 32784 bytes. All bytes are sent, including
// the 0xCC filler after the zero, and the status passed in as kFileListCutShort is written as 14.
TEST(FileListBodyTest, FullBufferPutsTheStatusAt32780) {
  std::vector<uint8_t> buffer(kFileListBufferSize, 0xCC);
  // The name list is 11 characters plus its zero, which is 12 bytes copied.
  std::memcpy(buffer.data(), "a.m3u\nb.m3u", 12);
  RemoteFileList list{kFileListBufferSize, buffer.data()};
  std::vector<uint8_t> body = EncodeFileListResponse(list, kFileListCutShort);
  ASSERT_EQ(body.size(), 32784u);
  EXPECT_EQ(WordAt(body, 0), 32768u);
  EXPECT_NE(WordAt(body, 4), 0u);
  EXPECT_EQ(WordAt(body, 8), 32768u);
  EXPECT_EQ(std::vector<uint8_t>(body.begin() + 12, body.begin() + 12 + 32768), buffer);
  EXPECT_EQ(WordAt(body, 32780), 14u);
}

// The array is padded to a multiple of four before the status word. For example, size 5 gives a
// status offset of 12 + 8 = 20 and a 24-byte body, and size 0 gives an offset of 12 and a 16-byte
// body.
TEST(FileListBodyTest, SizesThatAreNotMultiplesOfFourGetFiller) {
  for (uint32_t size : {0u, 1u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> buffer(size + 1, 'x');  // never empty, so the pointer is never null
    RemoteFileList list{size, buffer.data()};
    std::vector<uint8_t> body = EncodeFileListResponse(list, 0);
    size_t statusOffset = 12 + (size + 3) / 4 * 4;
    ASSERT_EQ(body.size(), statusOffset + 4);
    EXPECT_EQ(WordAt(body, 8), size);
    EXPECT_EQ(WordAt(body, statusOffset), 0u);
  }
}

// A null name pointer produces only three words: the bufferSize, a zero referent and the status.
// The conformance count and the array are both omitted.
TEST(FileListBodyTest, NullFileNamesIsAZeroReferentAndNoArray) {
  RemoteFileList list{kFileListBufferSize, nullptr};
  EXPECT_EQ(EncodeFileListResponse(list, 14),
            Bytes({0, 0x80, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0}));
  std::vector<uint8_t> body = Bytes({0, 0x80, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0});
  // fileNames starts out pointing at a non-null address, so the null checked below proves the
  // decoder overwrote it.
  RemoteFileList decoded{1, reinterpret_cast<uint8_t*>(&decoded)};
  uint32_t status = 0;
  ASSERT_EQ(DecodeFileListResponse(body.data(), body.size(), kLocalDataRepresentation, decoded,
                                   status),
            kStatusOk);
  EXPECT_EQ(decoded.bufferSize, 32768u);
  EXPECT_EQ(decoded.fileNames, nullptr);
  EXPECT_EQ(status, 14u);
}

// The decoder copies the array into a block that the caller must release with RemoteFree; the
// names must not point into the received body. The 7-byte text also exercises one byte of padding
// on the wire.
TEST(FileListBodyTest, DecodesIntoACallerOwnedBlockInEitherOrder) {
  std::vector<uint8_t> text = {'x', '.', 'm', 'p', '3', '\n', 0};
  RemoteFileList list{static_cast<uint32_t>(text.size()), text.data()};
  for (auto representation : {kLocalDataRepresentation, kBigEndianDataRepresentation}) {
    std::vector<uint8_t> body = EncodeFileListResponse(list, 0, representation);
    RemoteFileList decoded;
    // The status starts at 99, so the check below proves the decoder wrote it.
    uint32_t status = 99;
    ASSERT_EQ(DecodeFileListResponse(body.data(), body.size(), representation, decoded, status),
              kStatusOk);
    ASSERT_NE(decoded.fileNames, nullptr);
    EXPECT_NE(decoded.fileNames, body.data() + 12);
    EXPECT_EQ(decoded.bufferSize, text.size());
    EXPECT_EQ(std::vector<uint8_t>(decoded.fileNames, decoded.fileNames + text.size()), text);
    EXPECT_EQ(status, 0u);
    RemoteFree(decoded.fileNames);
  }
}

// The valid body for 10 bytes is 12 + 12 + 4 = 28 bytes, and each of its 28 shorter prefixes is
// tried. The test also tries an array count of 9 that disagrees with a bufferSize of 10, and both
// sizes set to 0xffffffff, which agree with each other but far exceed the body.
TEST(FileListBodyTest, InconsistentOrShortBodiesAreBadStubData) {
  std::vector<uint8_t> text(10, 'a');
  RemoteFileList list{10, text.data()};
  std::vector<uint8_t> valid = EncodeFileListResponse(list, 0);
  std::vector<std::vector<uint8_t>> bad;
  for (size_t size = 0; size < valid.size(); ++size) {
    bad.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
  }
  std::vector<uint8_t> wrongConformance = valid;
  wrongConformance[8] = 9;
  bad.push_back(wrongConformance);
  std::vector<uint8_t> hugeSize = valid;
  hugeSize[0] = hugeSize[8] = 0xff;
  hugeSize[1] = hugeSize[9] = 0xff;
  hugeSize[2] = hugeSize[10] = 0xff;
  hugeSize[3] = hugeSize[11] = 0xff;
  bad.push_back(hugeSize);
  for (const auto& body : bad) {
    RemoteFileList decoded;
    uint32_t status = 0;
    EXPECT_EQ(DecodeFileListResponse(body.data(), body.size(), kLocalDataRepresentation, decoded,
                                     status),
              kStatusBadStubData)
        << body.size();
    // After a refusal, no block may be left behind for the caller to free.
    EXPECT_EQ(decoded.fileNames, nullptr);
  }
}

}  // namespace
}  // namespace remote
