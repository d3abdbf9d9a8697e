"""Picture file writers shared by every program's pictures: BMP (24-bit or indexed), ICO, CUR.

Pixel functions take (x, y) with y counted from the top and give (r, g, b), or (r, g, b, a)
for icons and cursors (alpha 0 is transparent, anything else opaque for indexed images).
"""
import struct

# The 16 colours of the classic VGA/Windows palette, in the order the system uses.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def mix(a, b, t):
    """Colour a moved towards b by t (0..1), rounded."""
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def nearest(palette, colour):
    """Index of the palette entry closest to colour (squared distance, first wins on ties)."""
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = sum((p[k] - colour[k]) ** 2 for k in range(3))
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def palette_of(width, height, pixel, bits):
    """The distinct colours of a picture, in order of first appearance; fails if too many."""
    seen = {}
    for y in range(height):
        for x in range(width):
            c = tuple(pixel(x, y)[:3])
            if c not in seen:
                seen[c] = len(seen)
    if len(seen) > (1 << bits):
        raise ValueError("%d colours do not fit %d bits" % (len(seen), bits))
    return list(seen)


def _pack_row(indices, bits):
    row = bytearray()
    if bits == 8:
        row += bytes(indices)
    else:
        per_byte = 8 // bits
        for i in range(0, len(indices), per_byte):
            byte = 0
            for k, v in enumerate(indices[i:i + per_byte]):
                byte |= v << (8 - bits * (k + 1))
            row.append(byte)
    row += b"\0" * ((-len(row)) % 4)
    return bytes(row)


def _file_header(dib):
    offset = 14 + struct.unpack_from("<I", dib, 0)[0]
    bits = struct.unpack_from("<H", dib, 14)[0]
    if bits <= 8:
        offset += 4 * struct.unpack_from("<I", dib, 32)[0]
    return struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, offset)


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP."""
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)[:3]
            row += bytes((b, g, r))
        row += b"\0" * ((-len(row)) % 4)
        rows.append(bytes(row))
    data = b"".join(rows)
    dib = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0) + data
    return _file_header(dib) + dib


def bmp_indexed(width, height, bits, pixel, palette=None):
    """A bottom-up BMP of 1, 4 or 8 bits a pixel. Without a palette the picture's own colours
    make it (they must fit); with one, every pixel takes the nearest entry."""
    if palette is None:
        palette = palette_of(width, height, pixel, bits)
    lookup = {}

    def index(x, y):
        c = tuple(pixel(x, y)[:3])
        if c not in lookup:
            lookup[c] = nearest(palette, c)
        return lookup[c]

    rows = [_pack_row([index(x, y) for x in range(width)], bits) for y in range(height - 1, -1, -1)]
    data = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                         len(palette), 0)
    dib = header + table + data
    return _file_header(dib) + dib


def _icon_image(size, bits, pixel, palette):
    """One icon or cursor image (bottom-up XOR bitmap with its AND mask)."""
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        row_mask = bytearray(mask_row)
        for x in range(size):
            if pixel(x, y)[3] == 0:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    if bits == 32:
        xor = bytearray()
        for y in range(size - 1, -1, -1):
            for x in range(size):
                r, g, b, a = pixel(x, y)
                xor += bytes((b, g, r, a))
        table = b""
        colours = 0
    else:
        if palette is None:
            palette = VGA16 if bits == 4 else palette_of(size, size, pixel, bits)
        # Transparent pixels are black in the XOR image, as the system expects.
        xor = b"".join(_pack_row([0 if pixel(x, y)[3] == 0 else nearest(palette, pixel(x, y)[:3])
                                  for x in range(size)], bits) for y in range(size - 1, -1, -1))
        table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
        colours = len(palette)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(xor) + len(mask), 0, 0,
                         colours, 0)
    return header + table + bytes(xor) + bytes(mask), colours


def _directory(kind, entries):
    """entries: (size, image bytes, colour count, field a, field b) → ICO (kind 1) or CUR (kind 2)."""
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    body = b""
    for size, img, colours, a, b in entries:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours % 256, 0, a, b, len(img), offset)
        offset += len(img)
        body += img
    return out + body


def ico(sizes, pixel, bits=32, palette=None):
    """An icon with one image per size; pixel(x, y, size) gives (r, g, b, a)."""
    entries = []
    for s in sizes:
        img, colours = _icon_image(s, bits, lambda x, y, s=s: pixel(x, y, s), palette)
        entries.append((s, img, colours, 1, bits))
    return _directory(1, entries)


def cur(size, hotspot, pixel, bits=4, palette=None):
    """A cursor of one image; pixel(x, y) gives (r, g, b, a); hotspot is (x, y)."""
    img, colours = _icon_image(size, bits, pixel, palette)
    return _directory(2, [(size, img, colours, hotspot[0], hotspot[1])])
