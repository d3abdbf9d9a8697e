// Reading and writing connection-oriented PDUs; no I/O here, bytes in and bytes out.
#include "rpc/protocol/Pdu.h"

#include <algorithm>
#include <cstdio>

namespace rpc {

namespace {

// The only major version that DecodePdu reads and that IsSupportedVersion accepts.
constexpr uint8_t kRpcVersion = 5;

// Returns the digit's value 0..15 in either letter case, or -1 so that Uuid::Parse rejects any
// other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first three fields follow the reader's byte order and alignment, so a UUID from a big-endian
// peer comes out with the same numeric fields; the last eight bytes are copied as they stand. On
// failure the UUID may be partly filled.
bool ReadUuid(NdrReader& reader, Uuid& uuid) {
  const uint8_t* tail = nullptr;
  if (!reader.ReadUInt32(uuid.timeLow) || !reader.ReadUInt16(uuid.timeMid) ||
      !reader.ReadUInt16(uuid.timeHiAndVersion) || !reader.ReadBytes(8, tail)) {
    return false;
  }
  std::copy(tail, tail + 8, uuid.clockSeqAndNode);
  return true;
}

// Mirrors ReadUuid: the numeric fields go out in the writer's byte order and the eight trailing
// bytes go out raw, 16 bytes in all when the start is 4-aligned.
void WriteUuid(NdrWriter& writer, const Uuid& uuid) {
  writer.WriteUInt32(uuid.timeLow);
  writer.WriteUInt16(uuid.timeMid);
  writer.WriteUInt16(uuid.timeHiAndVersion);
  writer.WriteBytes(uuid.clockSeqAndNode, 8);
}

// p_syntax_id_t: the UUID, then one 32-bit version with the major number in its low half.
bool ReadSyntax(NdrReader& reader, SyntaxId& syntax) {
  // Example: a wire value of 0x00000002 gives major 2 and minor 0.
  uint32_t version = 0;
  if (!ReadUuid(reader, syntax.uuid) || !reader.ReadUInt32(version)) return false;
  syntax.versionMajor = static_cast<uint16_t>(version & 0xffff);
  syntax.versionMinor = static_cast<uint16_t>(version >> 16);
  return true;
}

// Packs the pair back the same way, so a SyntaxId that is written and read again keeps both
// numbers.
void WriteSyntax(NdrWriter& writer, const SyntaxId& syntax) {
  WriteUuid(writer, syntax.uuid);
  writer.WriteUInt32(uint32_t{syntax.versionMajor} | (uint32_t{syntax.versionMinor} << 16));
}

// Contexts are appended as they are read, so a failure partway leaves the earlier ones in the
// body; DecodePdu then reports an error and discards the body. The counts are 8-bit, which allows
// at most 255 contexts with at most 255 transfer syntaxes each.
bool ReadBind(NdrReader& reader, BindBody& body) {
  uint8_t count = 0;
  if (!reader.ReadUInt16(body.maxXmitFrag) || !reader.ReadUInt16(body.maxRecvFrag) ||
      !reader.ReadUInt32(body.assocGroupId) || !reader.ReadUInt8(count) ||
      !reader.Skip(3)) {  // n_context_elem, then three reserved bytes
    return false;
  }
  for (uint8_t i = 0; i < count; ++i) {
    PresentationContext context;
    uint8_t transferCount = 0;
    if (!reader.ReadUInt16(context.contextId) || !reader.ReadUInt8(transferCount) ||
        !reader.Skip(1) || !ReadSyntax(reader, context.abstractSyntax)) {
      return false;
    }
    // The transfer syntaxes follow the abstract syntax directly, in the order they were sent.
    for (uint8_t j = 0; j < transferCount; ++j) {
      SyntaxId transfer;
      if (!ReadSyntax(reader, transfer)) return false;
      context.transferSyntaxes.push_back(transfer);
    }
    body.contexts.push_back(std::move(context));
  }
  return true;
}

// The reader spans the whole fragment from its first byte, so the padding after the
// variable-length secondary address is measured from the PDU start.
bool ReadBindAck(NdrReader& reader, BindAckBody& body) {
  uint16_t addressLength = 0;
  const uint8_t* address = nullptr;
  uint8_t count = 0;
  if (!reader.ReadUInt16(body.maxXmitFrag) || !reader.ReadUInt16(body.maxRecvFrag) ||
      !reader.ReadUInt32(body.assocGroupId) || !reader.ReadUInt16(addressLength) ||
      !reader.ReadBytes(addressLength, address)) {
    return false;
  }
  // The length counts the terminating zero; text after an early zero is dropped.
  body.secondaryAddress.assign(reinterpret_cast<const char*>(address),
                               std::find(address, address + addressLength, 0) - address);
  // Example: after a 5-byte address the offset is 16 + 8 + 2 + 5 = 31, so one padding byte comes
  // before n_results at 32. A 6-byte address lands on 32 with no padding.
  if (!reader.Align(4) || !reader.ReadUInt8(count) || !reader.Skip(3)) return false;
  for (uint8_t i = 0; i < count; ++i) {
    ContextResult result;
    if (!reader.ReadUInt16(result.result) || !reader.ReadUInt16(result.reason) ||
        !ReadSyntax(reader, result.transferSyntax)) {
      return false;
    }
    body.results.push_back(result);
  }
  return true;
}

// Only the 16-bit reason is required; the version list after it is read when present, one major
// and one minor byte per entry.
bool ReadBindNak(NdrReader& reader, BindNakBody& body) {
  if (!reader.ReadUInt16(body.rejectReason)) return false;
  // Some servers send the reason alone.
  uint8_t count = 0;
  // A body that ends right after the reason is accepted with an empty list, but a count whose
  // entries run short is an error.
  if (!reader.ReadUInt8(count)) return true;
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!reader.ReadUInt8(major) || !reader.ReadUInt8(minor)) return false;
    body.versions.emplace_back(major, minor);
  }
  return true;
}

// Takes the header so that the object flag decides whether 16 more bytes come before the stub. The
// stub starts at offset 24, or at 40 with an object.
bool ReadRequest(NdrReader& reader, const PduHeader& header, RequestBody& body) {
  if (!reader.ReadUInt32(body.allocHint) || !reader.ReadUInt16(body.contextId) ||
      !reader.ReadUInt16(body.opnum)) {
    return false;
  }
  body.hasObject = (header.flags & kPfcObjectUuid) != 0;
  if (body.hasObject && !ReadUuid(reader, body.object)) return false;
  const uint8_t* stub = nullptr;
  // The stub is everything left before bodyEnd, so any authentication trailer is already excluded.
  // Reading exactly Remaining() bytes cannot fail, which is why its result goes unchecked.
  size_t stubSize = reader.Remaining();
  reader.ReadBytes(stubSize, stub);
  body.stubData.assign(stub, stub + stubSize);
  return true;
}

// Has the shape of a request without opnum or object: a cancel count and a reserved byte, then the
// rest of the body as stub.
bool ReadResponse(NdrReader& reader, ResponseBody& body) {
  if (!reader.ReadUInt32(body.allocHint) || !reader.ReadUInt16(body.contextId) ||
      !reader.ReadUInt8(body.cancelCount) || !reader.Skip(1)) {
    return false;
  }
  const uint8_t* stub = nullptr;
  size_t stubSize = reader.Remaining();
  reader.ReadBytes(stubSize, stub);
  body.stubData.assign(stub, stub + stubSize);
  return true;
}

// Stops at the first short field; the status sits at offset 24, already 4-aligned.
bool ReadFault(NdrReader& reader, FaultBody& body) {
  // The four reserved bytes after the status are optional for a lenient reader.
  return reader.ReadUInt32(body.allocHint) && reader.ReadUInt16(body.contextId) &&
         reader.ReadUInt8(body.cancelCount) && reader.Skip(1) && reader.ReadUInt32(body.status);
}

// Header-only PDUs such as auth3 or shutdown add nothing after the 16 header bytes.
void WriteBody(NdrWriter& writer, const PduHeader&, const std::monostate&) { (void)writer; }

// The counts are narrowed to 8 bits as written. The layout matches ReadBind, so each context's
// abstract syntax is followed by its transfer syntaxes.
void WriteBody(NdrWriter& writer, const PduHeader&, const BindBody& body) {
  writer.WriteUInt16(body.maxXmitFrag);
  writer.WriteUInt16(body.maxRecvFrag);
  writer.WriteUInt32(body.assocGroupId);
  writer.WriteUInt8(static_cast<uint8_t>(body.contexts.size()));  // n_context_elem
  writer.WriteUInt8(0);                                           // reserved
  writer.WriteUInt16(0);                                          // reserved2
  for (const PresentationContext& context : body.contexts) {
    writer.WriteUInt16(context.contextId);
    writer.WriteUInt8(static_cast<uint8_t>(context.transferSyntaxes.size()));
    writer.WriteUInt8(0);  // reserved
    WriteSyntax(writer, context.abstractSyntax);
    for (const SyntaxId& transfer : context.transferSyntaxes) WriteSyntax(writer, transfer);
  }
}

void WriteBody(NdrWriter& writer, const PduHeader&, const BindAckBody& body) {
  writer.WriteUInt16(body.maxXmitFrag);
  writer.WriteUInt16(body.maxRecvFrag);
  writer.WriteUInt32(body.assocGroupId);
  // An empty address is sent as a zero length with no bytes, which ReadBindAck reads back as an
  // empty string.
  if (body.secondaryAddress.empty()) {
    writer.WriteUInt16(0);
  } else {
    // port_any_t: length with the terminating zero, then the text and its zero.
    writer.WriteUInt16(static_cast<uint16_t>(body.secondaryAddress.size() + 1));
    writer.WriteBytes(reinterpret_cast<const uint8_t*>(body.secondaryAddress.data()),
                      body.secondaryAddress.size());
    writer.WriteUInt8(0);
  }
  // The writer's base is the PDU start, so with a 3-character address the length goes at 24, the
  // text and its zero end at 30, and two zero bytes bring n_results to 32.
  writer.Align(4);
  writer.WriteUInt8(static_cast<uint8_t>(body.results.size()));  // n_results
  writer.WriteUInt8(0);                                          // reserved
  writer.WriteUInt16(0);                                         // reserved2
  for (const ContextResult& result : body.results) {
    writer.WriteUInt16(result.result);
    writer.WriteUInt16(result.reason);
    WriteSyntax(writer, result.transferSyntax);
  }
}

// Mirrors ReadBindNak and always writes the count, so an empty list costs one byte after the
// reason.
void WriteBody(NdrWriter& writer, const PduHeader&, const BindNakBody& body) {
  writer.WriteUInt16(body.rejectReason);
  writer.WriteUInt8(static_cast<uint8_t>(body.versions.size()));
  for (const auto& version : body.versions) {
    writer.WriteUInt8(version.first);
    writer.WriteUInt8(version.second);
  }
}

// The header argument is not consulted. The caller must set kPfcObjectUuid in the flags whenever
// hasObject is true, or a reader takes the UUID bytes as stub.
void WriteBody(NdrWriter& writer, const PduHeader&, const RequestBody& body) {
  writer.WriteUInt32(body.allocHint);
  writer.WriteUInt16(body.contextId);
  writer.WriteUInt16(body.opnum);
  if (body.hasObject) WriteUuid(writer, body.object);
  writer.WriteBytes(body.stubData.data(), body.stubData.size());
}

// The reserved byte makes the stub start at offset 24, which is 8-aligned from the PDU start.
void WriteBody(NdrWriter& writer, const PduHeader&, const ResponseBody& body) {
  writer.WriteUInt32(body.allocHint);
  writer.WriteUInt16(body.contextId);
  writer.WriteUInt8(body.cancelCount);
  writer.WriteUInt8(0);  // reserved
  writer.WriteBytes(body.stubData.data(), body.stubData.size());
}

// Always 32 bytes: the 16-byte header, then hint, context id, cancel count, reserved byte, status
// and four reserved zero bytes.
void WriteBody(NdrWriter& writer, const PduHeader&, const FaultBody& body) {
  writer.WriteUInt32(body.allocHint);
  writer.WriteUInt16(body.contextId);
  writer.WriteUInt8(body.cancelCount);
  writer.WriteUInt8(0);  // reserved
  writer.WriteUInt32(body.status);
  writer.WriteUInt32(0);  // reserved
}

// Writes a request or response in fragments; `next()` gives the vector each fragment is appended
// to. The stub bytes go straight from the source into place.
template <typename Next>
void WriteFragments(PduType type, uint32_t callId, uint16_t contextId, uint16_t opnum,
                    const std::vector<uint8_t>& stubData, uint16_t fragmentSize,
                    DataRepresentation representation, Next next) {
  // Each fragment's share of the stub is a multiple of 8 so alignment survives the split.
  size_t chunk = (std::max(fragmentSize, kMinFragmentSize) - kRequestHeaderSize) & ~size_t{7};
  // Example: fragmentSize 5840 gives chunk (5840 - 24) & ~7 = 5816. A 12000-byte stub then goes
  // out as shares of 5816, 5816 and 368, with alloc hints 12000, 6184 and 368 and frag lengths
  // 5840, 5840 and 392. A fragmentSize of 1000 is raised to 1432, which gives chunk 1408.
  size_t offset = 0;
  // A do-while, so an empty stub still yields one fragment, flagged both first and last, with
  // alloc hint 0.
  do {
    size_t size = std::min(chunk, stubData.size() - offset);
    PduHeader header;
    header.type = type;
    header.representation = representation;
    header.callId = callId;
    header.flags = static_cast<uint8_t>((offset == 0 ? kPfcFirstFrag : 0) |
                                        (offset + size == stubData.size() ? kPfcLastFrag : 0));
    // The hint counts the stub bytes from this fragment to the end, not just this fragment's
    // share.
    uint32_t allocHint = static_cast<uint32_t>(stubData.size() - offset);
    // The reference is used only within this iteration, because a later next() call may reallocate
    // the vector that holds it.
    std::vector<uint8_t>& out = next();
    const size_t start = out.size();
    if (type == PduType::kRequest) {
      RequestBody body;
      body.allocHint = allocHint;
      body.contextId = contextId;
      body.opnum = opnum;
      // The body has no stub, so AppendPdu writes only the 24-byte request header with a
      // provisional frag_length of 24. This path never sends an object UUID.
      AppendPdu(header, body, out);
    } else {
      ResponseBody body;
      body.allocHint = allocHint;
      body.contextId = contextId;
      AppendPdu(header, body, out);
    }
    // The stub share lands at offset 24 from the fragment start, and the chunk's multiple of 8
    // keeps later shares aligned as before the split.
    out.insert(out.end(), stubData.begin() + static_cast<std::ptrdiff_t>(offset),
               stubData.begin() + static_cast<std::ptrdiff_t>(offset + size));
    // Rewrites frag_length to include the stub, in the fragment's own byte order; PatchUInt16
    // takes an absolute index, hence start + 8.
    NdrWriter(out, start, representation)
        .PatchUInt16(start + 8, static_cast<uint16_t>(out.size() - start));
    offset += size;
  } while (offset < stubData.size());
}

// Collects each fragment in its own vector by adding a new empty one on each call of next().
std::vector<std::vector<uint8_t>> Fragment(PduType type, uint32_t callId, uint16_t contextId,
                                           uint16_t opnum, const std::vector<uint8_t>& stubData,
                                           uint16_t fragmentSize,
                                           DataRepresentation representation) {
  std::vector<std::vector<uint8_t>> fragments;
  WriteFragments(type, callId, contextId, opnum, stubData, fragmentSize, representation,
                 [&]() -> std::vector<uint8_t>& { return fragments.emplace_back(); });
  return fragments;
}

}  // namespace

// Accepts exactly 36 characters, with dashes at 8, 13, 18 and 23 and hex pairs elsewhere; anything
// else fails. Every group has an even length, so a pair never straddles a dash or the end, and
// exactly 16 bytes are filled.
bool Uuid::Parse(const std::string& text, Uuid& uuid) {
  static constexpr size_t kDashes[] = {8, 13, 18, 23};
  if (text.size() != 36) return false;
  uint8_t bytes[16] = {};
  size_t byte = 0;
  for (size_t i = 0; i < text.size();) {
    if (std::find(std::begin(kDashes), std::end(kDashes), i) != std::end(kDashes)) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    int high = HexValue(text[i]);
    int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[byte++] = static_cast<uint8_t>(high * 16 + low);
    i += 2;
  }
  // The text is read big-endian whatever the wire order: text that begins 01020304 gives timeLow
  // 0x01020304.
  uuid.timeLow = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                 (uint32_t{bytes[2]} << 8) | bytes[3];
  uuid.timeMid = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  uuid.timeHiAndVersion = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::copy(bytes + 8, bytes + 16, uuid.clockSeqAndNode);
  return true;
}

// Lowercase hex in the layout Parse reads, 36 characters plus the terminating zero, so the output
// parses back to an equal Uuid.
std::string Uuid::ToString() const {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(timeLow), timeMid, timeHiAndVersion, clockSeqAndNode[0],
                clockSeqAndNode[1], clockSeqAndNode[2], clockSeqAndNode[3], clockSeqAndNode[4],
                clockSeqAndNode[5], clockSeqAndNode[6], clockSeqAndNode[7]);
  return text;
}

// Compares field by field, so the result does not depend on any wire byte order.
bool Uuid::operator==(const Uuid& other) const {
  return timeLow == other.timeLow && timeMid == other.timeMid &&
         timeHiAndVersion == other.timeHiAndVersion &&
         std::equal(std::begin(clockSeqAndNode), std::end(clockSeqAndNode),
                    std::begin(other.clockSeqAndNode));
}

// Builds the syntax afresh on each call from the constant text, with version 2.0.
SyntaxId NdrTransferSyntax() {
  SyntaxId syntax;
  Uuid::Parse("8a885d04-1ceb-11c9-9fe8-08002b104860", syntax.uuid);
  syntax.versionMajor = 2;
  syntax.versionMinor = 0;
  return syntax;
}

// Example: 5.0 and 5.1 pass, while 5.2 and 4.0 do not.
bool IsSupportedVersion(uint8_t major, uint8_t minor) { return major == kRpcVersion && minor <= 1; }

// Works on whatever prefix has arrived. Each check runs as soon as its bytes are present, so an
// invalid stream is reported before a full fragment arrives.
DecodeResult DecodePdu(const uint8_t* data, size_t size) {
  DecodeResult result;
  // Reject what cannot be version 5 as soon as its first bytes are seen.
  if (size >= 1 && data[0] != kRpcVersion) {
    result.status = DecodeStatus::kError;
    return result;
  }
  // Minor versions above 1 are rejected before the fragment length is known.
  if (size >= 2 && data[1] > 1) {
    result.status = DecodeStatus::kError;
    return result;
  }
  // Ten bytes reach through frag_length at bytes 8 and 9; with fewer, the result asks for more and
  // consumes nothing.
  if (size < 10) return result;

  PduHeader& header = result.pdu.header;
  header.versionMajor = data[0];
  header.versionMinor = data[1];
  header.type = static_cast<PduType>(data[2]);
  header.flags = data[3];
  header.representation = DataRepresentation::FromWire(data + 4);
  // The integer format drives every later field, so unknown formats are rejected before any
  // integer is read. The floating-point byte is not checked.
  if (header.representation.integer > DataRepresentation::kLittleEndian ||
      header.representation.character > DataRepresentation::kEbcdic) {
    result.status = DecodeStatus::kError;
    return result;
  }
  // frag_length must be read in the sender's byte order, so a two-byte reader sits over bytes 8
  // and 9, where offset 0 needs no padding.
  NdrReader lengthReader(data + 8, 2, header.representation);
  lengthReader.ReadUInt16(header.fragLength);
  // A fragment shorter than its own header can never complete, so it is an error rather than a
  // request for more bytes.
  if (header.fragLength < kHeaderSize) {
    result.status = DecodeStatus::kError;
    return result;
  }
  // Only fragLength bytes are ever read; bytes after this fragment are left for the next call.
  if (size < header.fragLength) return result;

  // The bound is at least 16, so skipping to 10 and reading auth_length and call_id cannot fail.
  NdrReader reader(data, header.fragLength, header.representation);
  reader.Skip(10);
  reader.ReadUInt16(header.authLength);
  reader.ReadUInt32(header.callId);

  // The body ends where the authentication trailer (8 bytes) and its credentials begin.
  size_t bodyEnd = header.fragLength;
  // Example: fragLength 100 and authLength 16 give a 24-byte trailer and a bodyEnd of 76. A
  // trailer larger than fragLength - 16 would reach into the header and is an error.
  if (header.authLength != 0) {
    size_t trailer = size_t{header.authLength} + 8;
    if (trailer > header.fragLength - kHeaderSize) {
      result.status = DecodeStatus::kError;
      return result;
    }
    bodyEnd -= trailer;
  }
  // The reader starts at the PDU start, not at byte 16, so body alignment is measured from the
  // fragment start, and bodyEnd keeps the body out of the trailer.
  NdrReader bodyReader(data, bodyEnd, header.representation);
  bodyReader.Skip(kHeaderSize);

  bool ok = false;
  // Bind and alter_context share one body layout, as do bind_ack and alter_context_resp; only the
  // header type tells them apart.
  switch (header.type) {
    case PduType::kBind:
    case PduType::kAlterContext: {
      BindBody body;
      ok = ReadBind(bodyReader, body);
      result.pdu.body = std::move(body);
      break;
    }
    case PduType::kBindAck:
    case PduType::kAlterContextResp: {
      BindAckBody body;
      ok = ReadBindAck(bodyReader, body);
      result.pdu.body = std::move(body);
      break;
    }
    case PduType::kBindNak: {
      BindNakBody body;
      ok = ReadBindNak(bodyReader, body);
      result.pdu.body = std::move(body);
      break;
    }
    case PduType::kRequest: {
      RequestBody body;
      ok = ReadRequest(bodyReader, header, body);
      result.pdu.body = std::move(body);
      break;
    }
    case PduType::kResponse: {
      ResponseBody body;
      ok = ReadResponse(bodyReader, body);
      result.pdu.body = std::move(body);
      break;
    }
    case PduType::kFault: {
      FaultBody body;
      ok = ReadFault(bodyReader, body);
      result.pdu.body = std::move(body);
      break;
    }
    // These four types are accepted with an empty body, and any bytes after their header are
    // ignored.
    case PduType::kAuth3:
    case PduType::kShutdown:
    case PduType::kCoCancel:
    case PduType::kOrphaned:
      ok = true;
      break;
    default:
      ok = false;  // connectionless types and unknown numbers never arrive on a connection
      break;
  }
  // A body that fails to parse gives an error with an empty body, so callers never see a half-read
  // body.
  if (!ok) {
    result.status = DecodeStatus::kError;
    result.pdu.body = std::monostate{};
    return result;
  }
  result.status = DecodeStatus::kMessage;
  // consumed is set only here; on need-more or error it stays 0.
  result.consumed = header.fragLength;
  return result;
}

// Looks only at fields in the first 16 bytes; nothing past them is read.
DecodeResult DecodeOtherVersionBind(const uint8_t* data, size_t size) {
  DecodeResult result;
  // Three bytes are enough to decide between an error and a possible bind.
  if (size < 3) return result;
  // Example: a 5.0 bind is an error here because DecodePdu reads it, and a 4.0 request is an error
  // because only a bind can be answered.
  if (IsSupportedVersion(data[0], data[1]) || data[2] != static_cast<uint8_t>(PduType::kBind)) {
    result.status = DecodeStatus::kError;
    return result;
  }
  if (size < kHeaderSize) return result;
  PduHeader& header = result.pdu.header;
  header.versionMajor = data[0];
  header.versionMinor = data[1];
  header.type = PduType::kBind;
  header.flags = data[3];
  header.representation = DataRepresentation::FromWire(data + 4);
  // Only the integer format is checked, since it alone is needed to read the length and the call
  // id.
  if (header.representation.integer > DataRepresentation::kLittleEndian) {
    result.status = DecodeStatus::kError;
    return result;
  }
  // The reader covers bytes 8 through 15. Starting at 8 keeps its relative alignment equal to the
  // PDU's, so the call id at its offset 4 needs no padding.
  NdrReader reader(data + 8, kHeaderSize - 8, header.representation);
  reader.ReadUInt16(header.fragLength);
  reader.ReadUInt16(header.authLength);
  reader.ReadUInt32(header.callId);
  if (header.fragLength < kHeaderSize) {
    result.status = DecodeStatus::kError;
    return result;
  }
  // The whole fragment must be present so that the caller can drop exactly fragLength bytes; the
  // body stays empty.
  if (size < header.fragLength) return result;
  result.status = DecodeStatus::kMessage;
  result.consumed = header.fragLength;
  return result;
}

// A fresh vector, so the PDU starts at index 0.
std::vector<uint8_t> EncodePdu(const PduHeader& header, const PduBody& body) {
  std::vector<uint8_t> out;
  AppendPdu(header, body, out);
  return out;
}

void AppendPdu(const PduHeader& header, const PduBody& body, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  // The writer's base is the PDU's start in out, so body alignment is relative to the PDU even
  // when out already holds earlier PDUs.
  NdrWriter writer(out, start, header.representation);
  writer.WriteUInt8(header.versionMajor);
  writer.WriteUInt8(header.versionMinor);
  writer.WriteUInt8(static_cast<uint8_t>(header.type));
  writer.WriteUInt8(header.flags);
  uint8_t label[4];
  header.representation.ToWire(label);
  writer.WriteBytes(label, 4);
  writer.WriteUInt16(0);  // frag_length, patched below
  writer.WriteUInt16(0);  // auth_length: this runtime never authenticates
  writer.WriteUInt32(header.callId);
  // std::visit picks the WriteBody overload for the active alternative; an empty monostate body
  // writes nothing after the header.
  std::visit([&](const auto& typed) { WriteBody(writer, header, typed); }, body);
  // frag_length is patched last, once the body's size is known, in the header's byte order.
  writer.PatchUInt16(start + 8, static_cast<uint16_t>(out.size() - start));
}

// Example: a peer offer of 4280 with a limit of 5840 gives 4280, and an offer of 1000 is raised to
// 1432.
uint16_t NegotiateFragmentSize(uint16_t peerOffer, uint16_t ownLimit) {
  return std::max(kMinFragmentSize, std::min(peerOffer, ownLimit));
}

// Every fragment of the request carries the same opnum.
std::vector<std::vector<uint8_t>> EncodeRequestFragments(uint32_t callId, uint16_t contextId,
                                                         uint16_t opnum,
                                                         const std::vector<uint8_t>& stubData,
                                                         uint16_t fragmentSize,
                                                         DataRepresentation representation) {
  return Fragment(PduType::kRequest, callId, contextId, opnum, stubData, fragmentSize,
                  representation);
}

// Passes opnum 0, which the response path never writes.
std::vector<std::vector<uint8_t>> EncodeResponseFragments(uint32_t callId, uint16_t contextId,
                                                          const std::vector<uint8_t>& stubData,
                                                          uint16_t fragmentSize,
                                                          DataRepresentation representation) {
  return Fragment(PduType::kResponse, callId, contextId, 0, stubData, fragmentSize,
                  representation);
}

// Each fragment is appended at the current end of out and uses its own start for its alignment
// base and its frag_length patch, so bytes already in out are untouched.
void AppendResponseFragments(uint32_t callId, uint16_t contextId,
                             const std::vector<uint8_t>& stubData, uint16_t fragmentSize,
                             std::vector<uint8_t>& out, DataRepresentation representation) {
  WriteFragments(PduType::kResponse, callId, contextId, 0, stubData, fragmentSize, representation,
                 [&]() -> std::vector<uint8_t>& { return out; });
}

// Builds a single fragment in the default representation with alloc hint 0; didNotExecute adds
// kPfcDidNotExecute to the first and last flags.
std::vector<uint8_t> EncodeFault(uint32_t callId, uint16_t contextId, uint32_t status,
                                 bool didNotExecute) {
  PduHeader header;
  header.type = PduType::kFault;
  header.callId = callId;
  header.flags = static_cast<uint8_t>(kPfcFirstFrag | kPfcLastFrag |
                                      (didNotExecute ? kPfcDidNotExecute : 0));
  FaultBody body;
  body.contextId = contextId;
  body.status = status;
  return EncodePdu(header, body);
}

}  // namespace rpc
