#!/usr/bin/env python3
"""Fan-out figures of one group size from sync_fanout's stamps and sync_members' receipts.

fanout.py MEMBERS STAMPS RECEIPTS  prints one line of figures, microseconds:
  ours_spread_median ours_spread_max bare_spread_median bare_spread_max
  ours_first_median bare_first_median ours_growth bare_growth ours_handler_median bare_loop_median
  notified_spread_median notified_spread_max notified_first_median notified_growth notified_loop_median
(notified: the bare loop over sockets that report to a window, as Tandemix's do).
Spread: last minus first member's receipt of one press. First: the press (or the bare loop's
first write) to the first receipt. Growth: the least-squares slope of each member's lag over
its place in the connection order, per member. Handler: press to the handler's return; loop:
first write to the last write taken.
"""
import statistics
import sys


def slope(values):
    n = len(values)
    if n < 2:
        return 0.0
    mean_x = (n - 1) / 2
    mean_y = sum(values) / n
    num = sum((x - mean_x) * (y - mean_y) for x, y in enumerate(values))
    den = sum((x - mean_x) ** 2 for x in range(n))
    return num / den


def main():
    members = int(sys.argv[1])
    stamps = {"tandemix": [], "bare": [], "notified": []}
    for line in open(sys.argv[2]):
        parts = line.split()
        if len(parts) == 3 and parts[0] in stamps:
            stamps[parts[0]].append((int(parts[1]), int(parts[2])))
    receipts = {g: [[] for _ in range(members)] for g in range(3)}
    for line in open(sys.argv[3]):
        group, index, at = (int(x) for x in line.split())
        receipts[group][index].append(at)
    figures = []
    for group, name in ((0, "tandemix"), (1, "bare"), (2, "notified")):
        rounds = min([len(stamps[name])] + [len(r) for r in receipts[group]])
        spreads, firsts, growths, handlers = [], [], [], []
        for r in range(rounds):
            start, end = stamps[name][r]
            lags = [(receipts[group][i][r] - start) / 1000 for i in range(members)]
            spreads.append(max(lags) - min(lags))
            firsts.append(min(lags))
            growths.append(slope(lags))
            handlers.append((end - start) / 1000)
        if not rounds:
            return
        figures.append((statistics.median(spreads), max(spreads), statistics.median(firsts),
                        statistics.median(growths), statistics.median(handlers)))
    ours, bare, notified = figures
    print("%.0f %.0f %.0f %.0f %.0f %.0f %.2f %.2f %.0f %.0f %.0f %.0f %.0f %.2f %.0f" % (
        ours[0], ours[1], bare[0], bare[1], ours[2], bare[2], ours[3], bare[3], ours[4], bare[4],
        notified[0], notified[1], notified[2], notified[3], notified[4]))


main()
