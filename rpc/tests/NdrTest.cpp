// NDR primitives: byte order, alignment, bounds and character conversion.
#include "rpc/protocol/Ndr.h"

#include <gtest/gtest.h>

#include <vector>

namespace rpc {
namespace {

// One case per byte order: the writer's output must equal `bytes`, and a reader using the same
// representation must get all three values back and end with nothing left over.
struct IntegerCase {
  const char* name;
  DataRepresentation representation;
  std::vector<uint8_t> bytes;  // one byte, a padding byte, a 16-bit, a 32-bit value
  friend void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }
};

class NdrIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(NdrIntegerTest, WritesAndReadsAlignedIntegersInTheLabelledOrder) {
  const IntegerCase& c = GetParam();
  std::vector<uint8_t> out;
  // Base 0 counts alignment from the start of `out`, so the 16-bit value lands after one padding
  // byte at offset 2 and the 32-bit value at offset 4, eight bytes in all.
  NdrWriter writer(out, 0, c.representation);
  writer.WriteUInt8(0xAB);
  writer.WriteUInt16(0x1234);
  writer.WriteUInt32(0x89ABCDEF);
  EXPECT_EQ(out, c.bytes);

  NdrReader reader(c.bytes.data(), c.bytes.size(), c.representation);
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  ASSERT_TRUE(reader.ReadUInt8(u8));
  ASSERT_TRUE(reader.ReadUInt16(u16));
  ASSERT_TRUE(reader.ReadUInt32(u32));
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0x89ABCDEFu);
  // Zero remaining shows the reader skipped the same padding byte the writer inserted.
  EXPECT_EQ(reader.Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, NdrIntegerTest,
    ::testing::Values(
        IntegerCase{"Little", kLocalDataRepresentation,
                    {0xAB, 0x00, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89}},
        IntegerCase{"Big", kBigEndianDataRepresentation,
                    {0xAB, 0x00, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF}}),
    [](const ::testing::TestParamInfo<IntegerCase>& info) { return info.param.name; });

TEST(NdrReaderTest, ShortReadFailsWithoutMoving) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  NdrReader reader(bytes, sizeof bytes, kLocalDataRepresentation);
  uint8_t u8 = 0;
  uint32_t u32 = 0;
  ASSERT_TRUE(reader.ReadUInt8(u8));
  // After one byte, a 32-bit read aligns to offset 4 and needs bytes 4 to 7, but only six exist;
  // the failed read must not consume the padding either.
  EXPECT_TRUE(reader.ReadUInt32(u32) == false);  // aligned to 4, only two bytes left after that
  EXPECT_EQ(reader.Offset(), 1u);
  const uint8_t* out = nullptr;
  // ReadBytes does not align: from offset 1 five bytes fit exactly and six do not, and the pointer
  // it returns points into the caller's buffer.
  EXPECT_FALSE(reader.ReadBytes(6, out));
  EXPECT_TRUE(reader.ReadBytes(5, out));
  EXPECT_EQ(out, bytes + 1);
}

TEST(NdrWriterTest, AlignsRelativeToTheBase) {
  std::vector<uint8_t> out = {9, 9, 9};
  // Alignment is relative to base 3, so the 1 sits at relative offset 0 and padding runs to
  // relative offset 4 (absolute 7), not to absolute 8.
  NdrWriter writer(out, 3);
  writer.WriteUInt8(1);
  writer.WriteUInt32(2);
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 9, 9, 1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST(DataRepresentationTest, PacksIntegerAndCharacterIntoTheFirstByte) {
  // The 0xff fill shows ToWire writes all four bytes, zeroing the three after the first.
  uint8_t label[4] = {0xff, 0xff, 0xff, 0xff};
  DataRepresentation{DataRepresentation::kLittleEndian, DataRepresentation::kEbcdic, 0}.ToWire(label);
  EXPECT_EQ(label[0], 0x11);
  EXPECT_EQ(label[1], 0);
  EXPECT_EQ(label[2], 0);
  EXPECT_EQ(label[3], 0);
  const uint8_t bigAscii[4] = {0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(DataRepresentation::FromWire(bigAscii), kBigEndianDataRepresentation);
}

TEST(EbcdicTest, ConvertsLettersDigitsAndZeroBothWays) {
  const std::pair<uint8_t, uint8_t> pairs[] = {{0xC1, 'A'}, {0x81, 'a'}, {0xF0, '0'},
                                               {0x40, ' '}, {0x00, 0}, {0x61, '/'}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(EbcdicToAscii(pair.first), pair.second);
    EXPECT_EQ(AsciiToEbcdic(pair.second), pair.first);
  }
  // Every byte surviving the round trip means ASCII-to-EBCDIC maps no two values alike, so the two
  // conversions are exact inverses over all 256 values.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(EbcdicToAscii(AsciiToEbcdic(static_cast<uint8_t>(c))), c);
  }
}

}  // namespace
}  // namespace rpc
