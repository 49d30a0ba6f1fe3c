#!/usr/bin/env python3
"""Whether two pictures match as the browser check has it (tests/web/harness.js,
differingPixels): a pixel of one is matched by the other's pixel at the same
place or one pixel away with every colour channel within 16, both ways round,
and at most 0.04 % of the pixels go unmatched. Reads binary PPM files
(ImageMagick's `convert picture.png picture.ppm`); prints the count and exits
0 when they match, 1 when not.

usage: pictures_match.py A.ppm B.ppm
       pictures_match.py --nearest SHOT.ppm STRIPS.ppm COUNT TOP HEIGHT
The second form names which of COUNT pictures (a strip of each, HEIGHT rows
from row TOP, stacked in STRIPS.ppm) is nearest the same rows of SHOT: the
frame of a running game's screenshot, counted from 0.
"""
import sys

CHANNEL_TOLERANCE = 16
PIXEL_TOLERANCE = 0.0004


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b'P6' or int(fields[3]) != 255:
        sys.exit(f'{path}: not an 8-bit binary PPM')
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def unmatched(x, y, width, height):
    count = 0
    for py in range(height):
        for px in range(width):
            i = 3 * (py * width + px)
            a = x[i:i + 3]
            if all(abs(a[c] - y[i + c]) <= CHANNEL_TOLERANCE for c in range(3)):
                continue
            found = False
            for qy in range(max(py - 1, 0), min(py + 2, height)):
                for qx in range(max(px - 1, 0), min(px + 2, width)):
                    j = 3 * (qy * width + qx)
                    if all(abs(a[c] - y[j + c]) <= CHANNEL_TOLERANCE for c in range(3)):
                        found = True
                        break
                if found:
                    break
            if not found:
                count += 1
    return count


def nearest(shot_path, strips_path, count, top, height):
    width, _, shot = read_ppm(shot_path)
    sw, sh, strips = read_ppm(strips_path)
    rows = shot[3 * width * top:3 * width * (top + height)]
    size = 3 * width * height
    best, best_distance = 0, None
    for k in range(count):
        strip = strips[k * size:(k + 1) * size]
        distance = sum(1 for i in range(0, size, 3) if abs(rows[i] - strip[i]) + abs(rows[i + 1] - strip[i + 1]) + abs(rows[i + 2] - strip[i + 2]) > 3 * CHANNEL_TOLERANCE)
        if best_distance is None or distance < best_distance:
            best, best_distance = k, distance
    print(best)
    return 0


def main():
    if sys.argv[1] == '--nearest':
        return nearest(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
    wa, ha, a = read_ppm(sys.argv[1])
    wb, hb, b = read_ppm(sys.argv[2])
    total = wa * ha
    if (wa, ha) != (wb, hb):
        print(f'sizes differ: {wa}x{ha} and {wb}x{hb}')
        return 1
    count = max(unmatched(a, b, wa, ha), unmatched(b, a, wa, ha))
    limit = total * PIXEL_TOLERANCE
    print(f'{count} of {total} pixels unmatched (at most {int(limit)} may be)')
    return 0 if count <= limit else 1


if __name__ == '__main__':
    sys.exit(main())
