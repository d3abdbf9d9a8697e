"""impacket's DCE RPC client against our RemoteControl server on loopback.

Usage: /usr/bin/python3 impacket_client.py <server executable> [runner...]
Starts the server, calls all five procedures, checks refused binds and a fault, a bind of
another protocol version, an oversized request, IPv6, and that RemoteStopServer ends the
server; then, against a second server with a short idle deadline, that 64 idle connections keep
a client out only until that deadline. Prints 'N passed, N failed' and exits non-zero on failure.
"""
import socket
import struct
import subprocess
import sys
import time

from impacket.dcerpc.v5 import transport
from impacket.dcerpc.v5.rpcrt import (DCERPCException, CtxItem, MSRPCBind, MSRPCBindNak,
                                      MSRPCHeader, MSRPC_BIND, MSRPC_BINDACK, MSRPC_BINDNAK)
from impacket.uuid import uuidtup_to_bin

UUID = 'c122dd00-a64c-11d1-9e38-00a024d4122f'
NDR = ('8a885d04-1ceb-11c9-9fe8-08002b104860', '2.0')
results = []


def check(name, condition, detail=''):
    results.append(condition)
    print(('ok   ' if condition else 'FAIL ') + name + ('' if condition else ': ' + str(detail)))


def answer(message, wparam, lparam):
    value = (message * 31 + wparam * 7 + lparam) & 0xffffffff
    return value - (1 << 32) if value >= 1 << 31 else value


def ndr_string(text):
    data = text + b'\0'
    body = struct.pack('<III', len(data), 0, len(data)) + data
    return body + b'\0' * (-len(body) % 4)


def connect(port, version='1.0', uuid=UUID, host='127.0.0.1'):
    trans = transport.TCPTransport(host, port)
    dce = trans.get_dce_rpc()
    dce.connect()
    dce.bind(uuidtup_to_bin((uuid, version)))
    return dce


def call(dce, opnum, body):
    dce.call(opnum, body)
    return dce.recv()


def raw_bind(major, minor, call_id):
    """A bind for RemoteControl built with impacket's records, in the given protocol version."""
    bind = MSRPCBind()
    item = CtxItem()
    item['AbstractSyntax'] = uuidtup_to_bin((UUID, '1.0'))
    item['TransferSyntax'] = uuidtup_to_bin(NDR)
    item['ContextID'] = 0
    item['TransItems'] = 1
    bind.addCtxItem(item)
    packet = MSRPCHeader()
    packet['type'] = MSRPC_BIND
    packet['pduData'] = bind.getData()
    packet['call_id'] = call_id
    packet['ver_major'] = major
    packet['ver_minor'] = minor
    return packet.get_packet()


def read_pdu(sock):
    def exactly(count):
        data = b''
        while len(data) < count:
            chunk = sock.recv(count - len(data))
            if not chunk:
                raise EOFError('closed')
            data += chunk
        return data
    head = exactly(16)
    return MSRPCHeader(head + exactly(struct.unpack_from('<H', head, 8)[0] - 16))


def check_other_versions(port):
    for major, minor in [(4, 0), (5, 2), (6, 0)]:
        name = 'bind of version %d.%d' % (major, minor)
        sock = socket.create_connection(('127.0.0.1', port), timeout=60)
        try:
            sock.sendall(raw_bind(major, minor, 7))
            reply = read_pdu(sock)
            nak = MSRPCBindNak(reply['pduData'])
            check(name + ' gets bind_nak', (reply['type'], reply['call_id'], nak['RejectedReason']) ==
                  (MSRPC_BINDNAK, 7, 4), (reply['type'], reply['call_id'], nak['RejectedReason']))
            check(name + ': versions 5.0 and 5.1 listed',
                  nak['SupportedVersions'][:5] == b'\x02\x05\x00\x05\x01', nak['SupportedVersions'].hex())
            sock.sendall(raw_bind(5, 0, 8))
            check(name + ', then a bind of 5.0 is acknowledged', read_pdu(sock)['type'] == MSRPC_BINDACK)
        except (OSError, EOFError) as e:
            check(name, False, e)
        finally:
            sock.close()


def has_ipv6_loopback():
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as probe:
            probe.bind(('::1', 0))
        return True
    except OSError:
        return False


def closed_by_server(sock, limit):
    sock.settimeout(max(limit - time.monotonic(), 0.1))
    try:
        while sock.recv(4096):
            pass
        return True
    except ConnectionResetError:
        return True
    except OSError:
        return False


def check_idle_places(command):
    """64 idle connections against a server whose idle deadline is 1.5 s: a client keeps trying,
    as farpad's poll does, and is served once the server has closed them."""
    server = subprocess.Popen(command + ['--idle-timeout=1500'], stdout=subprocess.PIPE, text=True)
    port = None
    try:
        port = int(server.stdout.readline().split()[1])
        idle = [socket.create_connection(('127.0.0.1', port), timeout=60) for _ in range(64)]
        served, refused = False, 0
        limit = time.monotonic() + 60
        while not served and time.monotonic() < limit:
            try:
                dce = connect(port)
                served = call(dce, 0, struct.pack('<iii', 1, 2, 3)) == struct.pack('<i', answer(1, 2, 3))
            except Exception:
                refused += 1
                time.sleep(0.2)
        check('a client is served once 64 idle connections reach their deadline', served,
              'refused %d times' % refused)
        limit = time.monotonic() + 30
        check('the server closed every idle connection', all(closed_by_server(s, limit) for s in idle))
    finally:
        # Killing the runner would leave a server under Wine holding the output open, so it is
        # stopped the way it stops itself, on a new connection: the served one has been idle.
        try:
            if port is not None:
                call(connect(port), 4, b'')
            server.wait(timeout=60)
        except Exception:
            server.kill()
            server.wait()


def expect_report(server, expected):
    line = server.stdout.readline().strip()
    check('server saw ' + expected[:40], line == expected, line[:80])


def main():
    server = subprocess.Popen(sys.argv[2:] + [sys.argv[1]], stdout=subprocess.PIPE, text=True)
    try:
        line = server.stdout.readline().split()
        port = int(line[1])
        dce = connect(port)

        for message, wparam, lparam in [(273, 40045, 0), (1024, 0, 104), (-1, -2147483648, 7)]:
            reply = call(dce, 0, struct.pack('<iii', message, wparam, lparam))
            check('RemoteSendMessage(%d, %d, %d)' % (message, wparam, lparam),
                  reply == struct.pack('<i', answer(message, wparam, lparam)), reply.hex())

        reply = call(dce, 1, b'')
        size, referent, conformance = struct.unpack_from('<III', reply)
        status = struct.unpack_from('<I', reply, 12 + size)[0]
        text = reply[12:12 + size].split(b'\0')[0]
        check('RemoteGetFileList layout', (len(reply), size, conformance, status) == (32784, 32768, 32768, 0)
              and referent != 0, (len(reply), size, referent, conformance, status))
        check('RemoteGetFileList text', text == b'a.m3u\nb.m3u\nc.mp3\n', text)

        for opnum, name, tag in [(2, 'RemoteChangeDirectory', 'cd'), (3, 'RemoteAddFile', 'add')]:
            for text in [b'', b'C:\\Music\\r\xe9ve.mp3']:
                reply = call(dce, opnum, ndr_string(text))
                check('%s(%r)' % (name, text), reply == struct.pack('<i', 1), reply.hex())
                expect_report(server, (tag + ' ' + text.hex()).strip() if text else tag)

        # A long path split by impacket into small fragments.
        dce.set_max_fragment_size(500)
        long_text = bytes(65 + i % 26 for i in range(5000))
        reply = call(dce, 3, ndr_string(long_text))
        check('fragmented RemoteAddFile', reply == struct.pack('<i', 1), reply.hex())
        expect_report(server, 'add ' + long_text.hex())
        dce.set_max_fragment_size(0)

        try:
            call(dce, 5, b'')
            check('procedure 5 faults', False, 'no fault')
        except DCERPCException as e:
            check('procedure 5 faults', 'nca_s_op_rng_error' in str(e), e)

        try:
            call(dce, 2, b'\x05\0\0\0\0\0\0\0\x04\0\0\0abc\0')
            check('counts that disagree fault', False, 'no fault')
        except DCERPCException as e:
            check('counts that disagree fault', 'rpc_x_bad_stub_data' in str(e), e)

        # Past the request cap: refused with the platform's fault for it, on a connection that
        # goes on serving.
        try:
            call(dce, 3, ndr_string(b'x' * 70000))
            check('oversized request refused', False, 'no fault')
        except DCERPCException as e:
            check('oversized request refused', 'rpc_s_access_denied' in str(e), e)
        reply = call(dce, 0, struct.pack('<iii', 5, 6, 7))
        check('the connection serves after the refusal', reply == struct.pack('<i', answer(5, 6, 7)))

        check_other_versions(port)

        if has_ipv6_loopback():
            try:
                reply = call(connect(port, host='::1'), 0, struct.pack('<iii', 8, 9, 10))
                check('served over IPv6', reply == struct.pack('<i', answer(8, 9, 10)), reply.hex())
            except (OSError, DCERPCException) as e:
                check('served over IPv6', False, e)
        else:
            print('skip IPv6: this machine has no IPv6 loopback')

        for version, uuid in [('1.1', UUID), ('2.0', UUID), ('1.0', '00000000-a64c-11d1-9e38-00a024d4122f')]:
            try:
                connect(port, version, uuid)
                check('bind %s v%s refused' % (uuid, version), False, 'accepted')
            except DCERPCException as e:
                check('bind %s v%s refused' % (uuid, version), 'abstract_syntax_not_supported' in str(e), e)

        reply = call(dce, 4, b'')
        check('RemoteStopServer answers empty', reply == b'', reply.hex())
        expect_report(server, 'stop')
        check('server ends with 0', server.wait(timeout=30) == 0)
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()
    check_idle_places(sys.argv[2:] + [sys.argv[1]])
    failed = results.count(False)
    print('%d passed, %d failed' % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
