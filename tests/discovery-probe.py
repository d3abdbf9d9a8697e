#!/usr/bin/env python3
"""Plays a finder, or a stranger, against a Tandemix server's discovery port, from Linux.

  discovery-probe.py query HOST PORT          one query; prints its answer
  discovery-probe.py flood HOST PORT COUNT    COUNT queries at once; prints how many were answered
  discovery-probe.py junk HOST PORT           malformed and foreign datagrams; prints the answers
  discovery-probe.py silent HOST PORT NETNS   one query from here; prints whether it was answered,
                                              once a query from the network namespace NETNS was
  discovery-probe.py closed HOST PORT         "refused" when nothing listens there (the host says
                                              so), "answered" or "open" (a socket, no answer)

Negative results are never read off a timer: after what should go unanswered, a marker query
follows, and since a socket's datagrams are served in order, the marker's answer means that
everything before it has been dealt with. A marker goes again every 0.3 s while the server's
answer limit is spent. An answer prints as "answer NAME ADDRESS PORT MEMBERS", the name with
backslash escapes beyond ASCII. Exits 0 unless the probe itself failed (2 for no marker answer).
"""
import ctypes
import os
import random
import socket
import struct
import sys
import time

PATIENCE = 30.0
CLONE_NEWNET = 0x40000000


def query(nonce):
    return b"TMXQ" + bytes([1]) + struct.pack(">I", nonce)


def decode(data):
    """(nonce, port, members, name) of a well-formed version-1 answer, else None."""
    if len(data) < 14 or data[:4] != b"TMXA" or data[4] != 1:
        return None
    nonce, port, members, size = struct.unpack(">IHHB", data[5:14])
    if size > 63 or len(data) != 14 + size:
        return None
    return nonce, port, members, data[14:]


def udp():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
    s.bind(("0.0.0.0", 0))
    return s


def receive(s, timeout):
    """(data, address) or None when nothing came in time."""
    s.settimeout(timeout)
    try:
        data, (address, _) = s.recvfrom(2048)
        return data, address
    except (socket.timeout, BlockingIOError):
        return None


def show(address, data):
    answer = decode(data)
    if answer is None:
        print("malformed answer of %d bytes from %s" % (len(data), address))
        return
    if len(data) > 9 + 96:
        print("oversized answer of %d bytes" % len(data))
    name = answer[3].decode("ascii", "backslashreplace")
    print("answer %s %s %d %d" % (name, address, answer[1], answer[2]))


def until_marker(s, target, on_other):
    """Sends marker queries until one is answered; hands every other datagram received before
    that to on_other(data, address). False when no marker was answered in time."""
    marker = random.getrandbits(32)
    end = time.monotonic() + PATIENCE
    while time.monotonic() < end:
        s.sendto(query(marker), target)
        resend = time.monotonic() + 0.3
        while time.monotonic() < resend:
            got = receive(s, max(resend - time.monotonic(), 0.001))
            if got is None:
                break
            answer = decode(got[0])
            if answer and answer[0] == marker:
                return True
            on_other(*got)
    print("no answer to the marker")
    return False


def enter_netns(name):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = os.open("/var/run/netns/" + name, os.O_RDONLY)
    if libc.setns(fd, CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "setns " + name)
    os.close(fd)


def main():
    command, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    target = (host, port)
    if command == "query":
        s = udp()
        nonce = random.getrandbits(32)
        end = time.monotonic() + PATIENCE
        while time.monotonic() < end:
            s.sendto(query(nonce), target)
            got = receive(s, 0.5)
            if got and decode(got[0]) and decode(got[0])[0] == nonce:
                show(got[1], got[0])
                return 0
        print("no answer")
        return 0
    if command == "flood":
        count = int(sys.argv[4])
        s = udp()
        nonces = {random.getrandbits(32) for _ in range(count)}
        while len(nonces) < count:
            nonces.add(random.getrandbits(32))
        start = time.monotonic()
        for nonce in nonces:
            s.sendto(query(nonce), target)
        took = time.monotonic() - start
        answered = []

        def other(data, address):
            answer = decode(data)
            if answer and answer[0] in nonces:
                answered.append(answer[0])
        if not until_marker(s, target, other):
            return 2
        print("sent %d in %.3f s, answers %d, distinct %d" % (count, took, len(answered), len(set(answered))))
        return 0
    if command == "junk":
        s = udp()
        good = query(0x5EED)
        rng = random.Random(25)
        datagrams = [good[:n] for n in range(len(good))]                     # every truncation
        datagrams += [good + b"x", good + bytes(1000), good * 2]              # lengthened
        datagrams += [good[:4] + bytes([v]) + good[5:] for v in (0, 2, 255)]  # other versions
        datagrams += [b"TMXA" + good[4:], b"tmxq" + good[4:]]                 # foreign magic
        for i in range(5):                                                    # one bit flipped
            for bit in range(8):
                flipped = bytearray(good)
                flipped[i] ^= 1 << bit
                datagrams.append(bytes(flipped))
        datagrams += [bytes(rng.getrandbits(8) for _ in range(rng.randrange(1, 1400)))
                      for _ in range(200)]
        for d in datagrams:
            s.sendto(d, target)
        answers = []
        if not until_marker(s, target, lambda data, address: answers.append((address, data))):
            return 2
        print("sent %d datagrams, answers %d" % (len(datagrams), len(answers)))
        for address, data in answers:
            show(address, data)
        return 0
    if command == "silent":
        s = udp()
        s.sendto(query(random.getrandbits(32)), target)
        enter_netns(sys.argv[4])
        if not until_marker(udp(), target, lambda data, address: None):
            return 2
        # Answers to both went out in order; the one here is looked for after the marker's.
        s.setblocking(False)
        print("answered" if receive(s, 0) else "silent")
        return 0
    if command == "closed":
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.connect(target)
        verdict = "open"
        for _ in range(3):
            try:
                s.send(query(random.getrandbits(32)))
                s.settimeout(1.0)
                s.recv(2048)
                verdict = "answered"
                break
            except ConnectionRefusedError:
                verdict = "refused"
                break
            except socket.timeout:
                continue
        print(verdict)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
