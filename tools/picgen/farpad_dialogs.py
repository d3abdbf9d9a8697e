"""farpad's dialog pictures: the link cursor (a pointing hand) and the link properties icon."""
import math

from picgen.formats import VGA16, cur, ico, mix

# The hand, drawn as the system's own link cursor is: '#' black outline, 'o' white, ' ' clear.
# The index finger's tip is the hot spot.
HAND = [
    "     ##           ",
    "    #oo#          ",
    "    #oo#          ",
    "    #oo#          ",
    "    #oo#          ",
    "    #oo###        ",
    "    #oo#oo###     ",
    "    #oo#oo#oo##   ",
    "    #oo#oo#oo#o#  ",
    " ## #oo#oo#oo#oo# ",
    "#oo##ooooooooo#oo#",
    "#ooo#oooooooooooo#",
    " #oooooooooooooo#",
    "  #ooooooooooooo#",
    "  #ooooooooooooo#",
    "   #oooooooooooo#",
    "   #ooooooooooo# ",
    "    #oooooooooo# ",
    "    #oooooooooo# ",
    "     #oooooooo#  ",
    "     #oooooooo#  ",
    "     ##########  ",
]
HAND_AT = (6, 1)
HAND_TIP = (5, 0)


def link_cursor(x, y):
    """Cursor 169: 32 by 32, black and white."""
    row, col = y - HAND_AT[1], x - HAND_AT[0]
    if 0 <= row < len(HAND) and 0 <= col < len(HAND[row]):
        c = HAND[row][col]
        if c == "#":
            return (0, 0, 0, 255)
        if c == "o":
            return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def link_icon(x, y, size):
    """Icon 171: a page with a blue globe on it and a shortcut arrow in its lower left corner."""
    s = size / 32.0
    px, py = (x + 0.5) / s, (y + 0.5) / s
    clear = (0, 0, 0, 0)
    colour = None
    # The page, with its top right corner folded down.
    if 5 <= px <= 27 and 2 <= py <= 30:
        fold = px - 21 > py - 2
        if not (px > 21 and py < 8 and fold):
            crease = px > 21 and py < 8 and abs((px - 21) - (py - 2)) < 1
            edge = px < 6 or px > 26 or py < 3 or py > 29 or crease
            colour = (0, 0, 0) if edge else (255, 255, 255)
            if 21 < px <= 27 and 2 <= py < 8 and not fold and py - 2 > px - 21 + 0.9:
                colour = (192, 192, 192)
    # The globe: sea, two continents and, at full size, its equator and three meridians.
    gx, gy, r = 16.0, 16.5, 8.5
    d = math.hypot(px - gx, py - gy)
    if d <= r:
        u, v = (px - gx) / r, (py - gy) / r
        west = (u + 0.35) ** 2 + (v + 0.25) ** 2 * 0.6 < 0.18
        east = (u - 0.4) ** 2 * 0.8 + (v - 0.35) ** 2 < 0.12
        land = west or east
        colour = (0, 128, 0) if land else (0, 0, 255)
        if size >= 32:
            width = math.sqrt(max(1e-6, 1 - v * v))
            line = 0.5 / r
            if abs(u) < line or abs(abs(u) - 0.6 * width) < line or abs(v) < line:
                colour = (0, 255, 255)
        if d > r - 1.0:
            colour = (0, 0, 128)
    # The shortcut arrow, bent up and to the right, on its white square.
    if 3 <= px <= 14 and 19 <= py <= 30:
        colour = (0, 0, 0) if (px < 4 or px > 13 or py < 20 or py > 29) else (255, 255, 255)
        ax, ay = px - 4, py - 20
        stem = 1.5 <= ax <= 3.6 and 4 <= ay <= 9
        bar = 1.5 <= ax <= 5.5 and 3.2 <= ay <= 5.4
        head = 5 <= ax <= 9 and abs(ay - 4.3) <= (9 - ax) * 0.95
        if stem or bar or head:
            colour = (0, 0, 0)
    if colour is None:
        return clear
    return colour + (255,)


KINDS = {
    "farpad-link-cursor": lambda: cur(32, (HAND_AT[0] + HAND_TIP[0], HAND_AT[1] + HAND_TIP[1]),
                                      link_cursor, bits=1, palette=[(0, 0, 0), (255, 255, 255)]),
    "farpad-link-icon": lambda: ico([32, 16], link_icon, bits=4, palette=VGA16),
}
