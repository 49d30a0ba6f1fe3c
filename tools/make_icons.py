#!/usr/bin/env python3
"""Draws the desktop icons from the player's dragon sprite (its wings-up
frame, drawn by tools/gen/sprites.py as in res/gui/dragon01.png) on a round
patch of the game's night sky.

The icon is pixel art on a 64-pixel grid, the sprite's own pixels, so it is
kept crisp: the sizes of 64 and above repeat each grid pixel, the smaller ones
average the grid sampled 4 x 4 per icon pixel. The scalable icon draws every run of
same-coloured grid pixels as an SVG rectangle, so it stays sharp at any size.
Writes dist/icons/hicolor/<size>x<size>/apps/<id>.png and
dist/icons/hicolor/scalable/apps/<id>.svg, and the web page's install icons
web/icons/icon-<size>.png; the bytes depend only on the
pixels, so running it twice gives the same files.

    /usr/bin/python3 tools/make_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'gen'))
from raster import Canvas, rgb  # noqa: E402
import sprites  # noqa: E402

APP_ID = 'io.github.quillorb.quillorb'
SIZES = (16, 32, 48, 64, 128, 256)
# The browser's install icons (web/manifest.webmanifest), the same drawing.
WEB_SIZES = (192, 512)
GRID = 64
SAMPLES = 4
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SKY = rgb('#0c1450')        # the game's night sky, lighter towards the top
SKY_TOP = rgb('#1c2c78')
RIM = rgb('#14142a')        # the sprites' outline colour
STAR = rgb('#fff6c0')


def dragon():
    """The wings-up dragon cut to its own pixels."""
    frame = sprites.dragon_frame(1)
    xs = [x for y in range(frame.h) for x in range(frame.w) if frame.get(x, y)[3]]
    ys = [y for y in range(frame.h) for x in range(frame.w) if frame.get(x, y)[3]]
    cut = Canvas(max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    for y in range(cut.h):
        for x in range(cut.w):
            cut.set(x, y, frame.get(min(xs) + x, min(ys) + y))
    return cut


def grid_icon():
    """The icon on its grid: a rounded square of sky with an outline, a few
    stars, and the dragon, a little above the middle as if in flight."""
    cv = Canvas(GRID, GRID)
    radius = 12
    for y in range(GRID):
        for x in range(GRID):
            # Distance outside the square shrunk by the corner radius.
            dx = max(radius - x - 0.5, x + 0.5 - (GRID - radius), 0)
            dy = max(radius - y - 0.5, y + 0.5 - (GRID - radius), 0)
            r = math.hypot(dx, dy)
            if r <= radius:
                t = y / (GRID - 1)
                sky = tuple(int(round(SKY_TOP[i] + (SKY[i] - SKY_TOP[i]) * t)) for i in range(3)) + (255,)
                cv.set(x, y, RIM if r > radius - 1.5 else sky)
    for x, y in ((10, 12), (47, 8), (54, 50), (9, 46), (30, 55), (22, 6)):
        cv.set(x, y, STAR)
    d = dragon()
    cv.paste(d, (GRID - d.w) // 2, (GRID - d.h) // 2 - 2)
    return cv


def draw(grid, size):
    """The grid at size pixels: repeated pixels when size is a multiple of the
    grid, otherwise the alpha-weighted average of SAMPLES x SAMPLES samples."""
    if size % GRID == 0:
        return grid.scaled(size // GRID)
    canvas = Canvas(size, size)
    scale = GRID / size
    n = SAMPLES * SAMPLES
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for j in range(SAMPLES):
                for i in range(SAMPLES):
                    r, g, b, a = grid.get(int((px + (i + 0.5) / SAMPLES) * scale),
                                          int((py + (j + 0.5) / SAMPLES) * scale))
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            if acc[3] > 0:
                canvas.set(px, py, (int(round(acc[0] / acc[3])), int(round(acc[1] / acc[3])),
                                    int(round(acc[2] / acc[3])), int(round(acc[3] / n))))
    return canvas


def svg(grid):
    """The grid as rectangles, one per horizontal run of one colour."""
    rects = []
    for y in range(grid.h):
        x = 0
        while x < grid.w:
            c = grid.get(x, y)
            run = 1
            while x + run < grid.w and grid.get(x + run, y) == c:
                run += 1
            if c[3]:
                colour = '#%02x%02x%02x' % c[:3]
                alpha = '' if c[3] == 255 else ' fill-opacity="%.3f"' % (c[3] / 255.0)
                rects.append('<rect x="%d" y="%d" width="%d" height="1" fill="%s"%s/>'
                             % (x, y, run, colour, alpha))
            x += run
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
            'shape-rendering="crispEdges">\n' % (GRID * 4, GRID * 4, GRID, GRID)
            + '\n'.join(rects) + '\n</svg>\n')


def main():
    grid = grid_icon()
    written = []
    for size in SIZES:
        folder = os.path.join(ROOT, 'dist', 'icons', 'hicolor', '%dx%d' % (size, size), 'apps')
        os.makedirs(folder, exist_ok=True)
        draw(grid, size).save(os.path.join(folder, APP_ID + '.png'))
        written.append(os.path.join(folder, APP_ID + '.png'))
    folder = os.path.join(ROOT, 'web', 'icons')
    os.makedirs(folder, exist_ok=True)
    for size in WEB_SIZES:
        draw(grid, size).save(os.path.join(folder, 'icon-%d.png' % size))
        written.append(os.path.join(folder, 'icon-%d.png' % size))
    folder = os.path.join(ROOT, 'dist', 'icons', 'hicolor', 'scalable', 'apps')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, APP_ID + '.svg'), 'w') as f:
        f.write(svg(grid))
    written.append(os.path.join(folder, APP_ID + '.svg'))
    for path in written:
        print('wrote', os.path.relpath(path, ROOT))


if __name__ == '__main__':
    main()
