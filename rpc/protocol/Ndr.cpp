// NDR primitive reads and writes with the byte order and character set of the label.
#include "rpc/protocol/Ndr.h"

namespace rpc {

namespace {

// EBCDIC code page 037 to ISO 8859-1; a permutation, so it converts both ways.
constexpr uint8_t kEbcdicToAscii[256] = {
    0x00, 0x01, 0x02, 0x03, 0x9c, 0x09, 0x86, 0x7f, 0x97, 0x8d, 0x8e, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x9d, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8f, 0x1c, 0x1d, 0x1e, 0x1f,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0a, 0x17, 0x1b, 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x05, 0x06, 0x07,
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9a, 0x9b, 0x14, 0x15, 0x9e, 0x1a,
    0x20, 0xa0, 0xe2, 0xe4, 0xe0, 0xe1, 0xe3, 0xe5, 0xe7, 0xf1, 0xa2, 0x2e, 0x3c, 0x28, 0x2b, 0x7c,
    0x26, 0xe9, 0xea, 0xeb, 0xe8, 0xed, 0xee, 0xef, 0xec, 0xdf, 0x21, 0x24, 0x2a, 0x29, 0x3b, 0xac,
    0x2d, 0x2f, 0xc2, 0xc4, 0xc0, 0xc1, 0xc3, 0xc5, 0xc7, 0xd1, 0xa6, 0x2c, 0x25, 0x5f, 0x3e, 0x3f,
    0xf8, 0xc9, 0xca, 0xcb, 0xc8, 0xcd, 0xce, 0xcf, 0xcc, 0x60, 0x3a, 0x23, 0x40, 0x27, 0x3d, 0x22,
    0xd8, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xab, 0xbb, 0xf0, 0xfd, 0xfe, 0xb1,
    0xb0, 0x6a, 0x6b, 0x6c, 0x6d, 0x6e, 0x6f, 0x70, 0x71, 0x72, 0xaa, 0xba, 0xe6, 0xb8, 0xc6, 0xa4,
    0xb5, 0x7e, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0xa1, 0xbf, 0xd0, 0xdd, 0xde, 0xae,
    0x5e, 0xa3, 0xa5, 0xb7, 0xa9, 0xa7, 0xb6, 0xbc, 0xbd, 0xbe, 0x5b, 0x5d, 0xaf, 0xa8, 0xb4, 0xd7,
    0x7b, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xad, 0xf4, 0xf6, 0xf2, 0xf3, 0xf5,
    0x7d, 0x4a, 0x4b, 0x4c, 0x4d, 0x4e, 0x4f, 0x50, 0x51, 0x52, 0xb9, 0xfb, 0xfc, 0xf9, 0xfa, 0xff,
    0x5c, 0xf7, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0xb2, 0xd4, 0xd6, 0xd2, 0xd3, 0xd5,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xb3, 0xdb, 0xdc, 0xd9, 0xda, 0x9f,
};

}  // namespace

// Only the first two label bytes are read and the two reserved bytes are ignored. No nibble value
// is checked here, so callers such as DecodePdu must reject formats they cannot handle.
DataRepresentation DataRepresentation::FromWire(const uint8_t* label) {
  DataRepresentation representation;
  representation.integer = static_cast<uint8_t>(label[0] >> 4);
  representation.character = static_cast<uint8_t>(label[0] & 0x0f);
  representation.floating = label[1];
  return representation;
}

// Fills all four label bytes and zeroes the reserved pair. For example, little-endian, ASCII and
// IEEE give 0x10, 0x00, 0 and 0.
void DataRepresentation::ToWire(uint8_t* label) const {
  label[0] = static_cast<uint8_t>((integer << 4) | (character & 0x0f));
  label[1] = floating;
  label[2] = 0;
  label[3] = 0;
}

// A direct table lookup; every byte value has an entry, so no input is out of range.
uint8_t EbcdicToAscii(uint8_t c) { return kEbcdicToAscii[c]; }

// Inverts the table by a linear search for the first index whose entry equals c, at most 256 steps
// per character. It returns 0 only when no entry matches.
uint8_t AsciiToEbcdic(uint8_t c) {
  for (int i = 0; i < 256; ++i) {
    if (kEbcdicToAscii[i] == c) return static_cast<uint8_t>(i);
  }
  return 0;
}

// Padding is measured from the reader's own start: at offset 5 with boundary 4, (4 - 1) % 4 gives
// 3 bytes and the reader lands on 8, while at offset 8 it gives 0. The call fails without moving
// when the padding runs past the end.
bool NdrReader::Align(size_t boundary) {
  size_t padding = (boundary - offset_ % boundary) % boundary;
  return Skip(padding);
}

// The check comes before the move, so a failed skip leaves the offset as it was.
bool NdrReader::Skip(size_t count) {
  if (count > Remaining()) return false;
  offset_ += count;
  return true;
}

// Single bytes need no alignment or byte-order handling.
bool NdrReader::ReadUInt8(uint8_t& value) {
  if (Remaining() < 1) return false;
  value = data_[offset_++];
  return true;
}

// Alignment and the size check form one step, and the start offset is restored on either failure,
// so a short read never consumes padding. The label's integer format alone picks the byte order,
// and anything other than big-endian is read as little-endian.
bool NdrReader::ReadUInt16(uint16_t& value) {
  size_t start = offset_;
  if (!Align(2) || Remaining() < 2) {
    offset_ = start;
    return false;
  }
  const uint8_t* p = data_ + offset_;
  value = representation_.integer == DataRepresentation::kBigEndian
              ? static_cast<uint16_t>((p[0] << 8) | p[1])
              : static_cast<uint16_t>(p[0] | (p[1] << 8));
  offset_ += 2;
  return true;
}

// Follows the same pattern as the 16-bit read with 4-byte alignment. The bytes are widened to
// uint32_t before shifting so that the top byte's shift stays unsigned.
bool NdrReader::ReadUInt32(uint32_t& value) {
  size_t start = offset_;
  if (!Align(4) || Remaining() < 4) {
    offset_ = start;
    return false;
  }
  const uint8_t* p = data_ + offset_;
  if (representation_.integer == DataRepresentation::kBigEndian) {
    value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  } else {
    value = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  offset_ += 4;
  return true;
}

// The signed value reinterprets the unsigned read, so it has the same alignment, byte order and
// failure behavior.
bool NdrReader::ReadInt32(int32_t& value) {
  uint32_t raw = 0;
  if (!ReadUInt32(raw)) return false;
  value = static_cast<int32_t>(raw);
  return true;
}

// No alignment is applied, and the pointer stays valid only as long as the caller's buffer does.
bool NdrReader::ReadBytes(size_t count, const uint8_t*& bytes) {
  if (count > Remaining()) return false;
  bytes = data_ + offset_;
  offset_ += count;
  return true;
}

// Pads with zeros until the length past base is a multiple of boundary, so the padding matches
// what a reader starting at base computes.
void NdrWriter::Align(size_t boundary) {
  while ((out_.size() - base_) % boundary != 0) out_.push_back(0);
}

// Unaligned, like the reader's byte read.
void NdrWriter::WriteUInt8(uint8_t value) { out_.push_back(value); }

// Aligns to 2 first, then emits the bytes in the writer's label order, high byte first for
// big-endian.
void NdrWriter::WriteUInt16(uint16_t value) {
  Align(2);
  if (representation_.integer == DataRepresentation::kBigEndian) {
    out_.push_back(static_cast<uint8_t>(value >> 8));
    out_.push_back(static_cast<uint8_t>(value));
  } else {
    out_.push_back(static_cast<uint8_t>(value));
    out_.push_back(static_cast<uint8_t>(value >> 8));
  }
}

// Each iteration picks its byte's shift: big-endian emits shifts 24, 16, 8, 0 and little-endian
// emits 0, 8, 16, 24.
void NdrWriter::WriteUInt32(uint32_t value) {
  Align(4);
  for (int i = 0; i < 4; ++i) {
    int shift = representation_.integer == DataRepresentation::kBigEndian ? 24 - 8 * i : 8 * i;
    out_.push_back(static_cast<uint8_t>(value >> shift));
  }
}

// A raw copy with no alignment and no byte-order change.
void NdrWriter::WriteBytes(const uint8_t* bytes, size_t count) {
  out_.insert(out_.end(), bytes, bytes + count);
}

// Does no alignment or bounds check and takes an absolute index, not one relative to base. Both
// bytes must already be written, as the PDU writers ensure for frag_length at start + 8.
void NdrWriter::PatchUInt16(size_t index, uint16_t value) {
  if (representation_.integer == DataRepresentation::kBigEndian) {
    out_[index] = static_cast<uint8_t>(value >> 8);
    out_[index + 1] = static_cast<uint8_t>(value);
  } else {
    out_[index] = static_cast<uint8_t>(value);
    out_[index + 1] = static_cast<uint8_t>(value >> 8);
  }
}

}  // namespace rpc
