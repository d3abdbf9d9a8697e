#!/usr/bin/env python3
"""Draws the programs' pictures and icons from their descriptions: picgen.py KIND OUTPUT.

Only the standard library: pictures are computed pixel by pixel and written as BMP or ICO.
"""
import math
import struct
import sys


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y counted from the top."""
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(data), 0, 0, 14 + len(header)) + header + data


def icon_image(size, pixel):
    """One 32-bit icon image (BGRA, bottom-up) with its AND mask; pixel gives (r, g, b, a)."""
    xor = bytearray()
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = 0
        row_mask = bytearray(mask_row)
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            xor += bytes((b, g, r, a))
            if a == 0:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def ico(sizes, pixel):
    images = [icon_image(s, pixel) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    return out + b"".join(images)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def tandemix_icon(x, y, size):
    """Two overlapping speaker cones, orange and gold, on a rounded dark-blue tile."""
    s = size / 32.0
    cx, cy = (x + 0.5) / s, (y + 0.5) / s
    corner = 6
    inside = True
    for kx, ky in ((corner, corner), (32 - corner, corner), (corner, 32 - corner), (32 - corner, 32 - corner)):
        if (cx < corner or cx > 32 - corner) and (cy < corner or cy > 32 - corner):
            if math.hypot(cx - kx, cy - ky) > corner and abs(cx - kx) < corner and abs(cy - ky) < corner:
                inside = False
    if not inside:
        return (0, 0, 0, 0)
    colour = mix((20, 30, 90), (40, 70, 160), cy / 32)
    for (ox, oy, c) in ((12, 16, (255, 140, 20)), (21, 16, (255, 210, 60))):
        d = math.hypot(cx - ox, cy - oy)
        if d < 8:
            colour = c if d > 3 else mix(c, (60, 30, 0), 0.6)
            if 6.8 < d < 8:
                colour = mix(c, (0, 0, 0), 0.4)
    return colour + (255,)


def tandemix_about(x, y):
    """A night-blue field with sound rings spreading from two speakers on the left."""
    base = mix((10, 16, 60), (70, 20, 90), (x + y) / (412 + 240))
    for (ox, oy) in ((70, 90), (130, 90)):
        d = math.hypot(x - ox, y - oy)
        ring = 0.5 + 0.5 * math.cos(d / 7.0)
        fade = max(0.0, 1.0 - d / 260.0)
        base = mix(base, (255, 170, 40), ring * fade * 0.35)
        if d < 26:
            base = mix((255, 190, 60), (90, 40, 0), d / 26.0)
    return base


def main():
    kind, output = sys.argv[1], sys.argv[2]
    if kind == "tandemix-icon":
        data = ico([32, 16], tandemix_icon)
    elif kind == "tandemix-about":
        data = bmp24(412, 240, tandemix_about)
    else:
        raise SystemExit("unknown picture " + kind)
    with open(output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
