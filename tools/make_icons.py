#!/usr/bin/env python3
"""Draws the desktop icons: the game's window icon (an orb crossed by a quill,
drawn in src/gfx/icon.cpp at 32 x 32) at the sizes desktops ask for.

The shapes are the window icon's own, measured on its 32-pixel grid; each icon
pixel averages 4 x 4 samples, so larger sizes come out smooth rather than blocky.
Writes dist/icons/hicolor/<size>x<size>/apps/<id>.png; the bytes depend only on
the pixels, so running it twice gives the same files.

    /usr/bin/python3 tools/make_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'gen'))
from raster import Canvas  # noqa: E402

APP_ID = 'io.github.quillorb.quillorb'
SIZES = (16, 32, 48, 64, 128, 256)
SAMPLES = 4
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def icon_colour(x, y):
    """The window icon's colour at a point of its 32-pixel grid (pixel centres
    at whole numbers), as icon.cpp's DrawIcon computes it."""
    dx, dy = x - 15.5, y - 15.5
    r = math.sqrt(dx * dx + dy * dy)
    c = (0, 0, 0, 0)
    if r < 13.5:
        glow = 1.0 - r / 13.5
        c = (int(40 + 120 * glow), int(70 + 150 * glow), 230, 255)
        if r > 12.0:
            c = (20, 30, 110, 255)
    along = (x - y) / math.sqrt(2.0)
    across = (x + y - 31) / math.sqrt(2.0)
    if abs(along) < 1.6 and abs(across) < 13.0:
        c = (250, 250, 240, 255)
    if abs(along) < 3.2 and -12.0 < across < -3.0:
        c = (255, 220, 120, 255)
    return c


def draw(size):
    canvas = Canvas(size, size)
    scale = 32.0 / size
    n = SAMPLES * SAMPLES
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for j in range(SAMPLES):
                for i in range(SAMPLES):
                    x = (px + (i + 0.5) / SAMPLES) * scale - 0.5
                    y = (py + (j + 0.5) / SAMPLES) * scale - 0.5
                    r, g, b, a = icon_colour(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            if acc[3] > 0:
                canvas.set(px, py, (int(round(acc[0] / acc[3])), int(round(acc[1] / acc[3])),
                                    int(round(acc[2] / acc[3])), int(round(acc[3] / n))))
    return canvas


def main():
    for size in SIZES:
        folder = os.path.join(ROOT, 'dist', 'icons', 'hicolor', '%dx%d' % (size, size), 'apps')
        os.makedirs(folder, exist_ok=True)
        draw(size).save(os.path.join(folder, APP_ID + '.png'))
        print('wrote', os.path.relpath(os.path.join(folder, APP_ID + '.png'), ROOT))


if __name__ == '__main__':
    main()
