"""boomvis's pictures: the speaker panels, lamps, bar strip, loudspeaker box and glow frames.

Coordinates are pixels from the top-left corner; the drawing code copies lamps, gradients and
discs onto exactly these places, so wells, strip interior and holes are where it expects them.
"""
import math

from picgen.formats import bmp_indexed, mix

BLACK = (0, 0, 0)
FACE = (2, 2, 2)
GREY = (64, 64, 64)
LIGHT = (143, 143, 144)
DARK_LINE = (79, 79, 80)
UNLIT_DOT = (63, 64, 64)
SHADOW = (40, 40, 40)
BEVEL_LIGHT = (112, 112, 112)
BEVEL_DARK = (56, 56, 56)

PANEL_W, PANEL_H = 51, 116
WELL_LEFT, WELL_RIGHT = 8, 42          # inclusive
LAMP_TOPS = [12, 26, 40, 54, 68, 82, 96]
LAMP_H = 10


def bevel_frame(x, y, w, h):
    """A 4-pixel bevelled grey frame, raised outside and sunk inside; None inside it."""
    ring = min(x, y, w - 1 - x, h - 1 - y)
    top_left = (x == ring or y == ring) and x < w - 1 - ring and y < h - 1 - ring
    if ring == 0:
        return LIGHT if top_left else SHADOW
    if ring == 1:
        return BEVEL_LIGHT if top_left else BEVEL_DARK
    if ring == 2:
        return GREY
    if ring == 3:
        return SHADOW if top_left else BEVEL_LIGHT
    return None


def unlit_well(x, y):
    """The well's unlit dot pattern: dots at odd columns and even rows, black between."""
    return UNLIT_DOT if x % 2 == 1 and y % 2 == 0 else BLACK


def digital_panel(x, y):
    frame = bevel_frame(x, y, PANEL_W, PANEL_H)
    if frame:
        return frame
    if WELL_LEFT <= x <= WELL_RIGHT:
        for top in LAMP_TOPS:
            if top <= y < top + LAMP_H:
                return unlit_well(x, y)
        if LAMP_TOPS[0] <= y < LAMP_TOPS[-1] + LAMP_H:
            return GREY  # the bars between the wells
    if WELL_LEFT - 1 <= x <= WELL_RIGHT + 1 and LAMP_TOPS[0] - 1 <= y <= LAMP_TOPS[-1] + LAMP_H:
        return GREY
    return FACE


def lamp(dot, ground):
    """34 x 10: a dot at every even column of every even row (17 by 5 dots)."""
    return lambda x, y: dot if x % 2 == 0 and y % 2 == 0 else ground


def strip(x, y):
    """51 x 14: black border, light line top and left inside it, a darker line inside that."""
    if x in (0, 50) or y in (0, 13):
        return BLACK
    if x == 1 or y == 1:
        return LIGHT
    if x == 2 or y == 2:
        return DARK_LINE
    return GREY


ANALOG_WELL_TOP, ANALOG_WELL_BOTTOM = 11, 105  # inclusive


def analog_panel(x, y):
    frame = bevel_frame(x, y, PANEL_W, PANEL_H)
    if frame:
        return frame
    if WELL_LEFT <= x <= WELL_RIGHT and ANALOG_WELL_TOP <= y <= ANALOG_WELL_BOTTOM:
        return unlit_well(x, y)
    if WELL_LEFT - 1 <= x <= WELL_RIGHT + 1 and ANALOG_WELL_TOP - 1 <= y <= ANALOG_WELL_BOTTOM + 1:
        return GREY
    return FACE


# Holes in continuous coordinates (a pixel's centre is x + 0.5), centred on the discs drawn
# at full level, a little wider than them.
TWEETER_HOLE = (25.0, 31.0, 16.0)
WOOFER_HOLE = (26.0, 87.0, 22.0)


def woofer_box(x, y):
    """51 x 116: grey box, black border, light line inside it, two holes with a faint rim."""
    if x in (0, 50) or y in (0, 115):
        return BLACK
    if x in (1, 49) or y in (1, 114):
        return LIGHT
    for cx, cy, r in (TWEETER_HOLE, WOOFER_HOLE):
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        d = math.hypot(dx, dy)
        if d <= r:
            return BLACK
        if d <= r + 1.5:
            # Light catches the lower right edge of the hole.
            facing = (dx + dy) / (d * math.sqrt(2))
            if facing > 0:
                return mix(GREY, LIGHT, 0.45 * facing)
    return GREY


GLOW_LIGHT = (143, 143, 159)
GLOW_MID = (79, 79, 79)
GLOW_DARK = (47, 47, 47)


def glow_left(x, y):
    """51 x 116, black: a frame about 4 pixels wide along the left half of an ellipse, its
    straight side at columns 46 to 49, its curve from row 1 round the left to row 113."""
    px, py = x + 0.5, y + 0.5
    if x > 49:
        return BLACK
    # Outer edge: the ellipse from (1, 1) to (99, 114); inner edge: the glow's ellipse from
    # (5, 5) to (87, 110), cut at column 46.
    outer = ((px - 50.0) / 49.0) ** 2 + ((py - 57.5) / 56.5) ** 2
    if outer > 1.0:
        return BLACK
    inner = ((px - 46.0) / 41.0) ** 2 + ((py - 57.5) / 52.5) ** 2
    if inner <= 1.0 and x < 46:
        return BLACK
    depth = min((1.0 - math.sqrt(outer)) * 52.0, 49.5 - px + 0.5)
    if depth < 1.2:
        return GLOW_LIGHT
    if depth < 2.6:
        return GLOW_MID
    return GLOW_DARK


def glow_right(x, y):
    return glow_left(PANEL_W - 1 - x, y)


def bmp16(w, h, pixel):
    return lambda: bmp_indexed(w, h, 4, pixel)


KINDS = {
    "boomvis-digital-panel": bmp16(PANEL_W, PANEL_H, digital_panel),
    "boomvis-lamp-green": bmp16(34, 10, lamp((0, 208, 0), (0, 120, 0))),
    "boomvis-lamp-red": bmp16(34, 10, lamp((208, 0, 0), (120, 0, 0))),
    "boomvis-lamp-yellow": bmp16(34, 10, lamp((252, 248, 6), (160, 160, 0))),
    "boomvis-lamp-unlit": bmp16(34, 10, lamp((63, 63, 63), BLACK)),
    "boomvis-strip": bmp16(51, 14, strip),
    "boomvis-analog-panel": bmp16(PANEL_W, PANEL_H, analog_panel),
    "boomvis-woofer-box": lambda: bmp_indexed(PANEL_W, PANEL_H, 8, woofer_box),
    "boomvis-glow-left": bmp16(PANEL_W, PANEL_H, glow_left),
    "boomvis-glow-right": bmp16(PANEL_W, PANEL_H, glow_right),
}
