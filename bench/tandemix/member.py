#!/usr/bin/env python3
"""Member path figures from the raw server's send stamps and the stand-in's log.

member.py SENDS STANDIN_LOG  prints "median max query_median gate_median count", microseconds:
each send to the first play or pause command the stand-in logged after it (median, max), the send
to the first version query after it (Tandemix's receiving part), and that query to the command
(the player gate's two version queries, which every command waits for).
"""
import re
import statistics
import sys

sends = [int(line.split()[1]) // 1000 for line in open(sys.argv[1]) if line.startswith("play ")]
queries, commands = [], []
for line in open(sys.argv[2], errors="replace"):
    m = re.match(r"@(\d+) msg (\d+) (\d+) (\d+)", line.strip())
    if not m:
        continue
    at, message, w, l = (int(x) for x in m.groups())
    if message == 1024 and w == 0 and l == 0:
        queries.append(at)
    elif message == 273 and w in (40045, 40046):
        commands.append(at)
totals, receives, gates = [], [], []
for s in sends:
    command = next((c for c in commands if c >= s), None)
    query = next((q for q in queries if q >= s), None)
    if command is None or query is None or query > command:
        continue
    totals.append(command - s)
    receives.append(query - s)
    gates.append(command - query)
if totals:
    print("%d %d %d %d %d" % (statistics.median(totals), max(totals), statistics.median(receives),
                              statistics.median(gates), len(totals)))
