"""Tandemix's pictures: the program icon and the about box's picture."""
import math

from picgen.formats import bmp24, ico, mix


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


KINDS = {
    "tandemix-icon": lambda: ico([32, 16], tandemix_icon),
    "tandemix-about": lambda: bmp24(412, 240, tandemix_about),
}
