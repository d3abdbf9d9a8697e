#!/usr/bin/env python3
"""farpad's pictures as the mini-player needs them: sizes, colour depths, pressed pictures
that differ from released ones, and the panel black where the displays sit."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(sys.argv.pop(1), "tools"))
from picgen import farpad  # noqa: E402

BUTTONS = {  # name: (width, height, bits per pixel)
    "prev": (22, 18, 4), "play": (22, 18, 4), "pause": (22, 18, 4), "stop": (22, 18, 4),
    "next": (22, 18, 4), "rwd": (22, 18, 4), "fwd": (22, 18, 4),
    "volup": (22, 12, 8), "voldown": (22, 12, 8), "file": (22, 18, 8),
}


def header(data):
    """(width, height, bits, colours used, pixel offset) of a BMP file."""
    assert data[:2] == b"BM"
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    colours = struct.unpack_from("<I", data, 46)[0]
    return width, height, bits, colours, offset


def pixel_index(data, x, y):
    width, height, bits, _, offset = header(data)
    row = ((width * bits + 31) // 32) * 4
    start = offset + (height - 1 - y) * row
    if bits == 8:
        return data[start + x]
    byte = data[start + x // 2]
    return byte >> 4 if x % 2 == 0 else byte & 15


def colour(data, x, y):
    index = pixel_index(data, x, y)
    b, g, r, _ = struct.unpack_from("<BBBB", data, 54 + 4 * index)
    return (r, g, b)


class Pictures(unittest.TestCase):
    def test_buttons_have_their_sizes_and_depths(self):
        for name, (width, height, bits) in BUTTONS.items():
            for state in "ud":
                with self.subTest(picture=name + state):
                    data = farpad.KINDS["farpad-%s%s" % (name, state)]()
                    w, h, b, colours, _ = header(data)
                    self.assertEqual((w, h, b), (width, height, bits))
                    self.assertLessEqual(colours, 1 << bits)

    def test_pressed_pictures_differ_from_released_ones(self):
        for name, (width, height, _) in BUTTONS.items():
            with self.subTest(button=name):
                released = farpad.KINDS["farpad-%su" % name]()
                pressed = farpad.KINDS["farpad-%sd" % name]()
                differing = sum(colour(released, x, y) != colour(pressed, x, y)
                                for y in range(height) for x in range(width))
                self.assertGreater(differing, width * height // 4)

    def test_background_is_the_client_area_with_black_displays(self):
        data = farpad.KINDS["farpad-background"]()
        self.assertEqual(header(data)[:3], (180, 91, 8))
        for left, top, right, bottom in (farpad.TIME_WELL, farpad.STATUS_WELL):
            for x, y in ((left, top), (right - 1, bottom - 1), ((left + right) // 2, top + 3)):
                self.assertEqual(colour(data, x, y), (0, 0, 0))

    def test_icon_is_32_pixels_in_16_colours(self):
        data = farpad.KINDS["farpad-icon"]()
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 1))
        width, height, colours, _, planes, bits = struct.unpack_from("<BBBBHH", data, 6)
        self.assertEqual((width, height, colours, bits), (32, 32, 16, 4))


if __name__ == "__main__":
    unittest.main()
