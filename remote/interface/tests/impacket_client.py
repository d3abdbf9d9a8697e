"""impacket's DCE RPC client against our RemoteControl server on loopback.

Usage: /usr/bin/python3 impacket_client.py <server executable> [runner...]
Starts the server, calls all five procedures, checks refused binds and a fault, and checks
that RemoteStopServer ends the server. Prints 'N passed, N failed' and exits non-zero on failure.
"""
import struct
import subprocess
import sys

from impacket.dcerpc.v5 import transport
from impacket.dcerpc.v5.rpcrt import DCERPCException
from impacket.uuid import uuidtup_to_bin

UUID = 'c122dd00-a64c-11d1-9e38-00a024d4122f'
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


def connect(port, version='1.0', uuid=UUID):
    trans = transport.DCERPCTransportFactory('ncacn_ip_tcp:127.0.0.1[%d]' % port)
    dce = trans.get_dce_rpc()
    dce.connect()
    dce.bind(uuidtup_to_bin((uuid, version)))
    return dce


def call(dce, opnum, body):
    dce.call(opnum, body)
    return dce.recv()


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
    failed = results.count(False)
    print('%d passed, %d failed' % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
