#!/usr/bin/env python3
"""Draws the programs' pictures and icons from their descriptions: picgen.py KIND OUTPUT.

Only the standard library: pictures are computed pixel by pixel. Each program's pictures live
in a module of the picgen package that offers a KINDS table (name → function giving the bytes).
"""
import importlib
import pkgutil
import sys

import picgen


def kinds():
    table = {}
    for module in pkgutil.iter_modules(picgen.__path__):
        found = getattr(importlib.import_module("picgen." + module.name), "KINDS", {})
        table.update(found)
    return table


def main():
    kind, output = sys.argv[1], sys.argv[2]
    table = kinds()
    if kind not in table:
        raise SystemExit("unknown picture " + kind)
    with open(output, "wb") as f:
        f.write(table[kind]())


if __name__ == "__main__":
    main()
