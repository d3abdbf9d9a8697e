"""Writes the seed corpora of the fuzz targets: one file per typical input. Run once; the
seeds are kept in the repository so fuzz runs start from valid traffic."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
IFACE = bytes.fromhex('00dd22c14ca6d1119e3800a024d4122f') + struct.pack('<HH', 1, 0)
NDR = bytes.fromhex('045d888aeb1cc9119fe808002b104860') + struct.pack('<HH', 2, 0)


def pdu(ptype, body, call_id=1, flags=3, big=False):
    order = '>' if big else '<'
    drep = b'\x00\x00\x00\x00' if big else b'\x10\x00\x00\x00'
    return struct.pack('<BBBB', 5, 0, ptype, flags) + drep + struct.pack(order + 'HHI', 16 + len(body), 0, call_id) + body


def bind(ptype=11, iface=IFACE):
    return pdu(ptype, struct.pack('<HHIB3x', 5840, 5840, 0, 1) + struct.pack('<HBx', 0, 1) + iface + NDR)


def request(opnum, stub, call_id=2, flags=3):
    return pdu(0, struct.pack('<IHH', len(stub), 0, opnum) + stub, call_id, flags)


def text(s):
    data = s + b'\0'
    return struct.pack('<III', len(data), 0, len(data)) + data


def file_list(size, status=0, null=False):
    if null:
        return struct.pack('<III', size, 0, status)
    data = (b'a.m3u\nb.mp3\n\0' + b'\0' * size)[:size]
    return struct.pack('<III', size, 0x20000, size) + data + b'\0' * (-size % 4) + struct.pack('<I', status)


def write(target, name, data):
    folder = os.path.join(HERE, 'seeds', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


ack = pdu(12, struct.pack('<HHIH', 5840, 5840, 0x5150, 5) + b'8000\0' + b'\0' * 3 +
          struct.pack('<B3x', 1) + struct.pack('<HH', 0, 0) + NDR)
response = pdu(2, struct.pack('<IHBx', 4, 0, 0) + struct.pack('<i', 1), 2)
fault = pdu(3, struct.pack('<IHBxII', 0, 0, 0, 0x1c010002, 0), 2, 0x23)
write('pdu_reader', 'ack_response', ack + response)
write('pdu_reader', 'ack_fault', ack + fault)
write('pdu_reader', 'bind', bind())
write('pdu_reader', 'nak', pdu(13, struct.pack('<HB', 8, 1) + b'\x05\x00'))
write('pdu_reader', 'fragments', ack + pdu(2, struct.pack('<IHBx', 8, 0, 0) + b'abcd', 2, 1) +
      pdu(2, struct.pack('<IHBx', 4, 0, 0) + b'efgh', 2, 2))

write('server_connection', 'send_message', bind() + request(0, struct.pack('<iii', 273, 40045, 0)))
write('server_connection', 'file_list', bind() + request(1, b''))
write('server_connection', 'change_directory', bind() + request(2, text(b'C:\\Music')))
write('server_connection', 'add_file_fragmented', bind() + request(3, text(b'x' * 20)[:16], 2, 1) +
      request(3, text(b'x' * 20)[16:], 2, 2))
write('server_connection', 'stop', bind() + request(4, b''))
write('server_connection', 'alter_context', bind(11, IFACE[:-4] + struct.pack('<HH', 2, 0)) + bind(14) + request(0, b'\0' * 12))

write('ndr_requests', 'send_message', b'\x01' + struct.pack('<iii', 273, 40045, 0))
write('ndr_requests', 'send_message_big', b'\x00' + struct.pack('>iii', 1024, -1, 7))
write('ndr_requests', 'text_empty', b'\x05' + text(b''))
write('ndr_requests', 'text', b'\x05' + text(b'C:\\Music\\song.mp3'))
write('ndr_requests', 'text_ebcdic', b'\x07' + text(bytes([0xC1, 0xC2])))

write('ndr_responses', 'long', b'\x01' + struct.pack('<i', 1))
write('ndr_responses', 'file_list', b'\x03' + file_list(64))
write('ndr_responses', 'file_list_odd', b'\x03' + file_list(13, 14))
write('ndr_responses', 'file_list_null', b'\x03' + file_list(32768, 14, True))
write('server_connection', 'other_version_bind', b'\x06\x00' + bind()[2:] + bind() +
      request(0, struct.pack('<iii', 273, 40045, 0)))

# Client replies: the first byte picks the procedures of four calls (two bits each).
long_reply = pdu(2, struct.pack('<IHBx', 4, 0, 0) + struct.pack('<i', 1), 2)
list_reply = pdu(2, struct.pack('<IHBx', 0, 0, 0) + file_list(64), 3)
list_halves = (pdu(2, struct.pack('<IHBx', 0, 0, 0) + file_list(64)[:40], 3, 1) +
               pdu(2, struct.pack('<IHBx', 0, 0, 0) + file_list(64)[40:], 3, 2))
write('client_replies', 'send_then_list', b'\x04' + ack + long_reply + list_reply + long_reply + long_reply)
write('client_replies', 'list_in_fragments', b'\x01' + ack + list_halves + long_reply)
write('client_replies', 'fault_then_answer', b'\x00' + ack + fault + long_reply)
write('client_replies', 'nak', b'\x00' + pdu(13, struct.pack('<HB', 4, 1) + b'\x05\x00'))
write('client_replies', 'big_endian', b'\x00' + ack + pdu(2, struct.pack('>IHBx', 4, 0, 0) + struct.pack('>i', 7), 2, big=True))
