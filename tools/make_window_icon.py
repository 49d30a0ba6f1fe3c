#!/usr/bin/env python3
"""Writes the window icon's pixels (src/gfx/icon_pixels.inc) from the desktop
icon that tools/make_icons.py draws: the same dragon on the same patch of
sky, at the window icon's 32 pixels, so the game carries it inside itself.

    /usr/bin/python3 tools/make_window_icon.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402

SIDE = 32
OUT = os.path.join(make_icons.ROOT, 'src', 'gfx', 'icon_pixels.inc')


def main():
    icon = make_icons.draw(make_icons.grid_icon(), SIDE)
    lines = ['// Made by tools/make_window_icon.py from the desktop icon; do not edit.',
             '// %d rows of %d pixels, 0xAARRGGBB.' % (SIDE, SIDE)]
    for y in range(SIDE):
        row = []
        for x in range(SIDE):
            r, g, b, a = icon.get(x, y)
            row.append('0x%02X%02X%02X%02Xu' % (a, r, g, b))
        lines.append(', '.join(row) + ',')
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('wrote', os.path.relpath(OUT, make_icons.ROOT))


if __name__ == '__main__':
    main()
