// NDR primitives: the sender's data representation and bounds-checked, aligned reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rpc {

// The data representation label that every PDU carries in its header.
struct DataRepresentation {
  static constexpr uint8_t kBigEndian = 0;
  static constexpr uint8_t kLittleEndian = 1;
  static constexpr uint8_t kAscii = 0;
  static constexpr uint8_t kEbcdic = 1;
  static constexpr uint8_t kIeee = 0;

  uint8_t integer = kLittleEndian;
  uint8_t character = kAscii;
  uint8_t floating = kIeee;

  // The label's wire form: integer format in the high nibble of the first byte, character
  // format in its low nibble, floating-point format in the second byte, two reserved bytes.
  static DataRepresentation FromWire(const uint8_t* label);
  void ToWire(uint8_t* label) const;

  bool operator==(const DataRepresentation& other) const {
    return integer == other.integer && character == other.character && floating == other.floating;
  }
  bool operator!=(const DataRepresentation& other) const { return !(*this == other); }
};

// What this side always sends: little-endian integers, ASCII characters, IEEE floating point.
constexpr DataRepresentation kLocalDataRepresentation{};
constexpr DataRepresentation kBigEndianDataRepresentation{DataRepresentation::kBigEndian,
                                                          DataRepresentation::kAscii,
                                                          DataRepresentation::kIeee};

// Character conversion for peers that label their characters EBCDIC (code page 037).
uint8_t EbcdicToAscii(uint8_t c);
uint8_t AsciiToEbcdic(uint8_t c);

// Reads NDR from a byte range; alignment is relative to the range's start. Every read checks
// the bounds first and fails without moving when the data is short.
class NdrReader {
 public:
  NdrReader(const uint8_t* data, size_t size, DataRepresentation representation)
      : data_(data), size_(size), representation_(representation) {}

  bool Align(size_t boundary);
  bool ReadUInt8(uint8_t& value);
  bool ReadUInt16(uint16_t& value);
  bool ReadUInt32(uint32_t& value);
  bool ReadInt32(int32_t& value);
  // Hands out a pointer into the range instead of copying.
  bool ReadBytes(size_t count, const uint8_t*& bytes);
  bool Skip(size_t count);

  size_t Offset() const { return offset_; }
  size_t Remaining() const { return size_ - offset_; }
  const DataRepresentation& Representation() const { return representation_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
  DataRepresentation representation_;
};

// Appends NDR to a byte vector in the given representation; alignment is relative to `base`,
// the index in the vector where the aligned region starts. Padding bytes are zero.
class NdrWriter {
 public:
  explicit NdrWriter(std::vector<uint8_t>& out, size_t base = 0,
                     DataRepresentation representation = kLocalDataRepresentation)
      : out_(out), base_(base), representation_(representation) {}

  void Align(size_t boundary);
  void WriteUInt8(uint8_t value);
  void WriteUInt16(uint16_t value);
  void WriteUInt32(uint32_t value);
  void WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }
  void WriteBytes(const uint8_t* bytes, size_t count);
  // Overwrites a 16-bit value already written, at an index of the whole vector.
  void PatchUInt16(size_t index, uint16_t value);

  const DataRepresentation& Representation() const { return representation_; }

 private:
  std::vector<uint8_t>& out_;
  size_t base_;
  DataRepresentation representation_;
};

}  // namespace rpc
