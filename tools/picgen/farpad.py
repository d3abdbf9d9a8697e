"""farpad's mini-player pictures: a dark brushed-metal transport panel with green glyphs.

The image buttons come in released/pressed pairs: transport and seek buttons 22 x 18 in 16
colours, volume buttons 22 x 12 and the file button 22 x 18 in 256 colours; the panel behind
them is 180 x 91 in 256 colours and the program icon 32 x 32 in 16 colours.
"""
import math

from picgen.formats import bmp_indexed, ico, mix

GREEN = (0, 198, 0)          # the display's text colour
LIT = (110, 255, 110)        # a glyph while its button is held down
GLYPH_EDGE = (0, 110, 0)

# Where the controls sit on the 180 x 91 panel, in pixels: (left, top, right, bottom).
TIME_WELL = (18, 21, 69, 37)
STATUS_WELL = (14, 47, 167, 61)
BUTTONS = [
    (86, 21, 108, 39), (110, 21, 132, 39),      # rewind, forward
    (149, 18, 171, 30), (149, 32, 171, 44),     # volume up, down
    (14, 63, 36, 81), (38, 63, 60, 81), (63, 63, 85, 81), (86, 63, 108, 81), (110, 63, 132, 81),
    (147, 63, 169, 81),                         # file
]

# The 16 colours of the small buttons: black, the metal's greys and the glyph's greens.
PALETTE16 = [
    (0, 0, 0), (18, 18, 20), (30, 30, 33), (42, 42, 46), (54, 54, 58), (66, 66, 70),
    (80, 80, 85), (96, 96, 101), (116, 116, 121), (150, 150, 156), (196, 196, 202),
    (0, 80, 0), (0, 135, 0), GREEN, (60, 230, 60), LIT,
]


def _hash(*values):
    """A repeatable pseudo-random number in 0..1 for the metal's grain."""
    h = 2166136261
    for v in values:
        h = ((h ^ (v & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 1274126177) & 0xFFFFFFFF
    return (h & 0xFFFF) / 65535.0


def _grey(v):
    v = int(round(max(0, min(255, v))))
    return (v, v, min(255, v + 4))


def palette256():
    """Greys for the metal, and the greens blended into them for the glyphs."""
    colours = [(0, 0, 0)]
    for v in range(2, 256, 2):
        colours.append(_grey(v))
    for t in (0.2, 0.4, 0.6, 0.8, 1.0):
        for g in range(16, 136, 8):
            colours.append(mix(_grey(g), GREEN, t))
            colours.append(mix(_grey(g), LIT, t))
    seen = []
    for c in colours:
        if c not in seen:
            seen.append(c)
    return seen[:256]


PALETTE256 = palette256()


# Glyphs: shapes in the 22-pixel-wide button's coordinates, centred on its height.

def _triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    p = (px, py)
    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def _box(px, py, left, top, right, bottom):
    return left <= px < right and top <= py < bottom


def _glyph_shapes(name, cy):
    """(x, y) → inside, for a glyph centred vertically on cy."""
    t, b = cy - 4.5, cy + 4.5

    def play(x, y):
        return _triangle(x, y, (8, t), (8, b), (15.5, cy))

    def pause(x, y):
        return _box(x, y, 7, t, 9.5, b) or _box(x, y, 12.5, t, 15, b)

    def stop(x, y):
        return _box(x, y, 7, t + 0.5, 15, b - 0.5)

    def rwd(x, y):
        return (_triangle(x, y, (4.5, cy), (10.5, t), (10.5, b)) or
                _triangle(x, y, (10.5, cy), (16.5, t), (16.5, b)))

    def prev(x, y):
        return (_box(x, y, 5, t, 7, b) or _triangle(x, y, (7, cy), (11.5, t), (11.5, b)) or
                _triangle(x, y, (11.5, cy), (16, t), (16, b)))

    def mirrored(shape):
        return lambda x, y: shape(22 - x, y)

    def volup(x, y):
        return _box(x, y, 7, cy - 1, 15, cy + 1) or _box(x, y, 10, cy - 4, 12, cy + 4)

    def voldown(x, y):
        return _box(x, y, 7, cy - 1, 15, cy + 1)

    def eject(x, y):
        return (_triangle(x, y, (11, t), (5.5, cy + 1), (16.5, cy + 1)) or
                _box(x, y, 5.5, cy + 2.5, 16.5, b))

    return {
        "play": play, "pause": pause, "stop": stop, "prev": prev, "next": mirrored(prev),
        "rwd": rwd, "fwd": mirrored(rwd), "volup": volup, "voldown": voldown, "file": eject,
    }[name]


def button(name, width, height, pressed):
    """A metal key with a bevel, pushed in and lit while pressed."""
    shape = _glyph_shapes(name, height / 2.0)
    shift = 1 if pressed else 0
    glyph = LIT if pressed else GREEN

    def pixel(x, y):
        if x == 0 or y == 0 or x == width - 1 or y == height - 1:
            return (0, 0, 0)
        light, dark = (150, 150, 156), (30, 30, 33)
        if pressed:
            light, dark = dark, (80, 80, 85)
        if x == 1 or y == 1:
            return light if not (x == 1 and y == height - 2) else dark
        if x == width - 2 or y == height - 2:
            return dark
        if pressed:
            face = mix((42, 42, 46), (54, 54, 58), y / float(height))
        else:
            face = mix((96, 96, 101), (54, 54, 58), y / float(height))
        # Four by four samples give the glyph's edges their soft steps.
        hits = 0
        for sy in range(4):
            for sx in range(4):
                if shape(x - shift + (sx + 0.5) / 4.0, y - shift + (sy + 0.5) / 4.0):
                    hits += 1
        if hits == 0:
            # A faint shadow below and right of the glyph keeps it readable on the metal.
            if not pressed and shape(x - 0.5, y - 0.5):
                return mix(face, (0, 0, 0), 0.35)
            return face
        edge = mix(face, GLYPH_EDGE, 0.8)
        return mix(edge, glyph, hits / 16.0) if hits < 16 else glyph
    return pixel


def _button_bmp(name, width, height, pressed, bits):
    palette = PALETTE16 if bits == 4 else PALETTE256
    return bmp_indexed(width, height, bits, button(name, width, height, pressed), palette)


# A 3 x 5 pixel face for the panel's engraved lettering.
FONT = {
    "A": ["010", "101", "111", "101", "101"], "C": ["011", "100", "100", "100", "011"],
    "F": ["111", "100", "110", "100", "100"], "L": ["100", "100", "100", "100", "111"],
    "N": ["101", "111", "111", "101", "101"], "O": ["010", "101", "101", "101", "010"],
    "R": ["110", "101", "110", "101", "101"], "T": ["111", "010", "010", "010", "010"],
    "V": ["101", "101", "101", "101", "010"], " ": ["000"] * 5,
}
LABELS = [("FARCONTROL", 129, 6), ("VOL", 135, 29)]


def _lettering(x, y):
    for text, left, top in LABELS:
        if top <= y < top + 5 and left <= x < left + 4 * len(text):
            ch = text[(x - left) // 4]
            col = (x - left) % 4
            if col < 3 and FONT[ch][y - top][col] == "1":
                return True
    return False


def _inside(x, y, rect, grow=0):
    left, top, right, bottom = rect
    return left - grow <= x < right + grow and top - grow <= y < bottom + grow


def _well(x, y, rect, base):
    """A display set into the panel: one pixel of shadow above and left, a faint light below
    and right (the display draws its own edge inside)."""
    left, top, right, bottom = rect
    if _inside(x, y, rect):
        return (0, 0, 0)
    if not _inside(x, y, rect, 1):
        return None
    if x < left or y < top:
        return mix(base, (0, 0, 0), 0.6)
    return mix(base, (200, 200, 206), 0.3)


def background(x, y):
    """Brushed dark metal with display wells, seated buttons, corner screws and lettering."""
    width, height = 180, 91
    v = 74 - 30 * (y / float(height))
    v += 7 * (_hash(y, 7) - 0.5)                      # one streak per row
    v += 4 * (_hash(y // 2, x // 23, 3) - 0.5)        # long, uneven brush strokes
    v += 3 * math.sin(x * 0.11 + y * 0.9)
    base = _grey(v)
    if y == 0 or x == 0:
        return _grey(120)
    if y == height - 1 or x == width - 1:
        return _grey(20)
    for rect in (TIME_WELL, STATUS_WELL):
        well = _well(x, y, rect, base)
        if well is not None:
            return well
    for rect in BUTTONS:
        if _inside(x, y, rect):
            return (0, 0, 0)
        if _inside(x, y, rect, 1):
            return mix(base, (0, 0, 0), 0.6)
    for sx, sy in ((5, 5), (174, 5), (5, 85), (174, 85)):
        d = math.hypot(x - sx, y - sy)
        if d < 2.6:
            slot = abs((x - sx) - (y - sy)) < 0.8
            return _grey(60) if slot else mix(_grey(150), _grey(90), (y - sy + 2.6) / 5.2)
        if d < 3.4:
            return mix(base, (0, 0, 0), 0.5)
    if _lettering(x, y):
        return _grey(150)
    if _lettering(x - 1, y - 1):
        return mix(base, (0, 0, 0), 0.45)
    return base


def icon(x, y, size):
    """A small dark player: a green display line and a play key, on a grey rim."""
    s = size / 32.0
    cx, cy = (x + 0.5) / s, (y + 0.5) / s
    if not (2 <= cx < 30 and 5 <= cy < 27):
        return (0, 0, 0, 0)
    if (cx < 3 or cx >= 29) and (cy < 6 or cy >= 26):
        return (0, 0, 0, 0)
    if cx < 3 or cx >= 29 or cy < 6 or cy >= 26:
        return (192, 192, 192, 255)
    if 5 <= cx < 27 and 8 <= cy < 15:
        digits = 7 <= cx < 25 and 10 <= cy < 13 and int(cx) % 3 != 0
        return (0, 255, 0, 255) if digits else (0, 0, 0, 255)
    if _triangle(cx, cy, (7, 17), (7, 24), (13, 20.5)):
        return (0, 255, 0, 255)
    if 16 <= cx < 19 and 17 <= cy < 24 or 21 <= cx < 24 and 17 <= cy < 24:
        return (192, 192, 192, 255)
    return (128, 128, 128, 255)


SMALL = {"prev", "play", "pause", "stop", "next", "rwd", "fwd"}
SIZES = {"volup": (22, 12), "voldown": (22, 12)}

KINDS = {
    "farpad-background": lambda: bmp_indexed(180, 91, 8, background, PALETTE256),
    "farpad-icon": lambda: ico([32], icon, bits=4),
}
for _name in ("prev", "play", "pause", "stop", "next", "rwd", "fwd", "volup", "voldown", "file"):
    for _pressed, _suffix in ((False, "u"), (True, "d")):
        _w, _h = SIZES.get(_name, (22, 18))
        KINDS["farpad-%s%s" % (_name, _suffix)] = (
            lambda n=_name, w=_w, h=_h, p=_pressed:
            _button_bmp(n, w, h, p, 4 if n in SMALL else 8))
