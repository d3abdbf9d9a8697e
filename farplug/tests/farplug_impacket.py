"""impacket's DCE RPC client, from Linux, against gen_farplug.dll inside the stand-in player under Wine.

Usage: /usr/bin/python3 farplug_impacket.py <repo> <standin.exe> <plugins folder>
Sets the plug-in's port in the Wine machine's registry, starts the player in a folder of
playlists and music, drives all five procedures, checks refused binds and faults, stops the
server and closes the player. Prints 'N passed, N failed' and exits non-zero on failure.
"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

from impacket.dcerpc.v5 import transport
from impacket.dcerpc.v5.rpcrt import DCERPCException
from impacket.uuid import uuidtup_to_bin

UUID = 'c122dd00-a64c-11d1-9e38-00a024d4122f'
STANDIN_VERSION = 0x16AF
results = []


def check(name, condition, detail=''):
    results.append(bool(condition))
    print(('ok   ' if condition else 'FAIL ') + name + ('' if condition else ': ' + str(detail)))
    sys.stdout.flush()


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def free_port():
    with socket.socket() as s:
        s.bind(('0.0.0.0', 0))
        return s.getsockname()[1]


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


def log_lines(path):
    try:
        with open(path, 'rb') as f:
            return f.read().split(b'\n')
    except FileNotFoundError:
        return []


def wait_for(predicate, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return False


def posts(text, code):
    return [b'msg 1024 %d %d 0' % (c, code) for c in text + b'\0']


def main():
    repo, standin, plugins = sys.argv[1:4]
    run = [os.path.join(repo, 'tools', 'wine-run.sh')]
    work = tempfile.mkdtemp(prefix='farplug-impacket-')
    music = os.path.join(work, 'music')
    os.mkdir(music)
    # Wine shows these UTF-8 names in the system code page: r\xe9ve.mp3 has one byte above 127.
    for name in ['a.m3u', 'b.m3u', 'c.mp3', 'r\u00e9ve.mp3', 'song.wav']:
        open(os.path.join(music, name), 'w').close()
    log = os.path.join(work, 'standin.log')

    port = free_port()
    reg = os.path.join(work, 'settings.reg')
    with open(reg, 'w') as f:
        f.write('REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quorvik Software\\Farcontrol\\Server]\r\n'
                '"Enabled"=dword:00000001\r\n"Port Number"=dword:%08x\r\n' % port)
    subprocess.run(run + ['reg', 'import', windows_path(reg)], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    player = subprocess.Popen(run + [standin, '--no-vis', '--plugins', windows_path(plugins), '--log', windows_path(log)],
                              cwd=music, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        check('player ready', wait_for(lambda: b'ready' in log_lines(log)))

        dce = None
        deadline = time.time() + 30
        while dce is None and time.time() < deadline:
            try:
                dce = connect(port)
            except (OSError, DCERPCException):
                time.sleep(0.1)
        check('plug-in serves on port %d' % port, dce is not None)
        if dce is None:
            return 1

        reply = call(dce, 0, struct.pack('<iii', 1024, 0, 0))
        check('RemoteSendMessage asks the player its version',
              reply == struct.pack('<i', STANDIN_VERSION), reply.hex())
        reply = call(dce, 0, struct.pack('<iii', 12, 0, 0x401000))
        check('RemoteSendMessage of an address-carrying message answers 0',
              reply == struct.pack('<i', 0), reply.hex())

        reply = call(dce, 1, b'')
        size, referent, conformance = struct.unpack_from('<III', reply)
        status = struct.unpack_from('<I', reply, 12 + size)[0] if len(reply) >= 16 + size else None
        check('RemoteGetFileList layout', (len(reply), size, conformance, status) == (32784, 32768, 32768, 0)
              and referent != 0, (len(reply), size, referent, conformance, status))
        text = reply[12:12 + size].split(b'\0')[0]
        # Playlists joined by line feeds; then one line feed and every music name with its own.
        pieces = text.split(b'\n')
        check('RemoteGetFileList text', sorted(pieces[:2]) == [b'a.m3u', b'b.m3u'] and
              sorted(pieces[2:-1]) == [b'c.mp3', b'r\xe9ve.mp3'] and pieces[-1] == b'', text)

        for opnum, text, code in [(3, b'', 100), (3, b'C:\\Music\\r\xe9ve.mp3', 100), (2, b'D:\\M\xfcsik', 103)]:
            reply = call(dce, opnum, ndr_string(text))
            check('procedure %d(%r) answers 1' % (opnum, text), reply == struct.pack('<i', 1), reply.hex())
        check('player assembled the folder', wait_for(lambda: b'event dir D:\\M\xfcsik' in log_lines(log)))
        lines = log_lines(log)
        posted = [l for l in lines if l.startswith(b'msg 1024 ') and l.split(b' ')[3] in (b'100', b'103')]
        expected = posts(b'', 100) + posts(b'C:\\Music\\r\xe9ve.mp3', 100) + posts(b'D:\\M\xfcsik', 103)
        check('every byte posted unsigned, then its zero', posted == expected, posted)
        check('player added the file', b'event add C:\\Music\\r\xe9ve.mp3' in lines)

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
        reply = call(dce, 0, struct.pack('<iii', 1024, 0, 0))
        check('served again after the faults', reply == struct.pack('<i', STANDIN_VERSION), reply.hex())

        for version, uuid in [('1.1', UUID), ('2.0', UUID), ('1.0', '00000000-a64c-11d1-9e38-00a024d4122f')]:
            try:
                connect(port, version, uuid)
                check('bind %s v%s refused' % (uuid, version), False, 'accepted')
            except DCERPCException as e:
                check('bind %s v%s refused' % (uuid, version), 'abstract_syntax_not_supported' in str(e), e)

        other = connect(port)
        reply = call(dce, 4, b'')
        check('RemoteStopServer answers empty', reply == b'', reply.hex())
        for name, attempt in [('same client', lambda: call(dce, 0, struct.pack('<iii', 1024, 0, 0))),
                              ('other client', lambda: call(other, 0, struct.pack('<iii', 1024, 0, 0))),
                              ('new client', lambda: call(connect(port), 0, struct.pack('<iii', 1024, 0, 0)))]:
            try:
                attempt()
                check('after stop, %s refused' % name, False, 'answered')
            except (DCERPCException, OSError):
                check('after stop, %s refused' % name, True)

        # taskkill without /f closes the player's windows, as a user would.
        subprocess.run(run + ['taskkill', '/im', 'standin.exe'], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            player.wait(timeout=60)
        except subprocess.TimeoutExpired:
            pass
        lines = log_lines(log)
        check('player shut the plug-in down and exited',
              b'gen shutdown-done gen_farplug.dll' in lines and b'exit' in lines, lines[-4:])
    finally:
        if player.poll() is None:
            player.kill()
            player.wait()
        shutil.rmtree(work, ignore_errors=True)
    failed = results.count(False)
    print('%d passed, %d failed' % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
