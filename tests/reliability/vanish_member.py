#!/usr/bin/env python3
"""A raw member of a Tandemix group, run in a network of its own by vanish.sh: joins the group
at HOST PORT with a chat line, says so in the file FLAG once the server has passed the line
back, then reads everything sent to it until it is killed."""
import os
import socket
import sys

host, port, flag = sys.argv[1], int(sys.argv[2]), sys.argv[3]
connection = socket.create_connection((host, port), timeout=60)
line = f"0{connection.getsockname()[0]}: vanishing member joins~".encode()
connection.sendall(line)
received = b""
while line not in received:
    chunk = connection.recv(4096)
    if not chunk:
        sys.exit("the server closed the connection before passing the line back")
    received += chunk
with open(flag + ".tmp", "w"):
    pass
os.rename(flag + ".tmp", flag)
connection.settimeout(None)
while connection.recv(4096):
    pass
