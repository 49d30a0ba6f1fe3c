"""Tiny RGBA raster toolkit: shapes, outlines and a deterministic PNG writer.

Pure standard library so the art can be rebuilt anywhere Python runs.
Colours are (r, g, b, a) tuples of ints 0..255.
"""
import math
import struct
import zlib


def rgb(hexstr, a=255):
    """'#rrggbb' -> (r, g, b, a)."""
    h = hexstr.lstrip('#')
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w = w
        self.h = h
        self.px = [fill] * (w * h)

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y * self.w + x]
        return (0, 0, 0, 0)

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def blend(self, x, y, c, cover=1.0):
        """Source-over composite of colour c with extra coverage."""
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        sa = c[3] / 255.0 * cover
        if sa <= 0:
            return
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        out = []
        for i in range(3):
            v = (c[i] * sa + d[i] * da * (1 - sa)) / oa
            out.append(int(round(v)))
        out.append(int(round(oa * 255)))
        self.px[y * self.w + x] = tuple(out)

    def copy(self):
        c = Canvas(self.w, self.h)
        c.px = list(self.px)
        return c

    def paste(self, other, ox, oy):
        """Composite another canvas on top (source-over)."""
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y * other.w + x]
                if c[3]:
                    self.blend(ox + x, oy + y, c)

    def put(self, other, ox, oy):
        """Copy pixels verbatim (for assembling sprite sheets)."""
        for y in range(other.h):
            for x in range(other.w):
                self.set(ox + x, oy + y, other.px[y * other.w + x])

    def scaled(self, k):
        c = Canvas(self.w * k, self.h * k)
        for y in range(c.h):
            for x in range(c.w):
                c.px[y * c.w + x] = self.px[(y // k) * self.w + x // k]
        return c

    # --- PNG -------------------------------------------------------------
    def png_bytes(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for c in self.px[y * self.w:(y + 1) * self.w]:
                raw.extend(bytes(c))

        def chunk(tag, data):
            body = tag + data
            return (struct.pack('>I', len(data)) + body +
                    struct.pack('>I', zlib.crc32(body) & 0xffffffff))
        # No tIME/tEXt chunks: the bytes depend only on the pixels.
        ihdr = struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) +
                chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
                chunk(b'IEND', b''))

    def save(self, path):
        with open(path, 'wb') as f:
            f.write(self.png_bytes())


# --- masks -----------------------------------------------------------------
# A mask is a set of (x, y) pixels; shapes are built as masks, then painted.

def ellipse_mask(cx, cy, rx, ry, w, h, wrap=False):
    m = set()
    for y in range(int(math.floor(cy - ry)) - 1, int(math.ceil(cy + ry)) + 2):
        for x in range(int(math.floor(cx - rx)) - 1, int(math.ceil(cx + rx)) + 2):
            dx = (x + 0.5 - cx) / rx
            dy = (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1.0:
                if wrap:
                    if 0 <= y < h:
                        m.add((x % w, y))
                elif 0 <= x < w and 0 <= y < h:
                    m.add((x, y))
    return m


def polygon_mask(pts, w, h, wrap=False):
    """Even-odd scanline fill sampled at pixel centres."""
    m = set()
    ys = [p[1] for p in pts]
    n = len(pts)
    for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
        sy = y + 0.5
        xs = []
        for i in range(n):
            x1, y1 = pts[i]
            x2, y2 = pts[(i + 1) % n]
            if (y1 <= sy < y2) or (y2 <= sy < y1):
                xs.append(x1 + (sy - y1) * (x2 - x1) / (y2 - y1))
        xs.sort()
        for i in range(0, len(xs) - 1, 2):
            for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                if 0 <= y < h:
                    if wrap:
                        m.add((x % w, y))
                    elif 0 <= x < w:
                        m.add((x, y))
    return m


def thick_line_mask(pts, r, w, h):
    """A polyline of round-capped strokes with radius r."""
    m = set()
    for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
        L = max(1e-6, math.hypot(x2 - x1, y2 - y1))
        for y in range(int(min(y1, y2) - r - 1), int(max(y1, y2) + r + 2)):
            for x in range(int(min(x1, x2) - r - 1), int(max(x1, x2) + r + 2)):
                px, py = x + 0.5, y + 0.5
                t = max(0.0, min(1.0, ((px - x1) * (x2 - x1) + (py - y1) * (y2 - y1)) / (L * L)))
                qx, qy = x1 + t * (x2 - x1), y1 + t * (y2 - y1)
                if math.hypot(px - qx, py - qy) <= r and 0 <= x < w and 0 <= y < h:
                    m.add((x, y))
    return m


def paint(cv, mask, colour):
    for (x, y) in mask:
        cv.set(x, y, colour)


def paint_shaded(cv, mask, shades, light=(-0.6, -0.8), bands=(0.35, 0.7, 0.9)):
    """Shade a mask with a few flat bands, lit from `light` (dx, dy).

    The brightness of each pixel is how far it sits towards the lit side of
    the mask's bounding box plus how deep inside the mask it is, so round
    shapes get a pixel-art style highlight without any gradients.
    shades: darkest..lightest, len(bands)+1 entries.
    """
    if not mask:
        return
    xs = [p[0] for p in mask]
    ys = [p[1] for p in mask]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    sx, sy = max(1.0, (x1 - x0) / 2.0), max(1.0, (y1 - y0) / 2.0)
    lx, ly = light
    depth = depth_map(mask)
    for (x, y) in mask:
        u = (x - cx) / sx
        v = (y - cy) / sy
        d = min(depth[(x, y)], 4) / 4.0
        t = 0.5 + 0.45 * (u * lx + v * ly) + 0.25 * (d - 0.5)
        k = 0
        for b in bands:
            if t > b:
                k += 1
        cv.set(x, y, shades[k])


def depth_map(mask):
    """Chebyshev distance (in pixels) from each mask pixel to the outside."""
    depth = {}
    frontier = []
    for (x, y) in mask:
        if any((x + dx, y + dy) not in mask for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
            depth[(x, y)] = 1
            frontier.append((x, y))
    d = 1
    while frontier:
        d += 1
        nxt = []
        for (x, y) in frontier:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                q = (x + dx, y + dy)
                if q in mask and q not in depth:
                    depth[q] = d
                    nxt.append(q)
        frontier = nxt
    return depth


def outline(cv, colour, diagonal=False):
    """Give every transparent pixel next to an opaque one the outline colour."""
    add = []
    nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
    if diagonal:
        nb += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    for y in range(cv.h):
        for x in range(cv.w):
            if cv.get(x, y)[3] == 0:
                for dx, dy in nb:
                    if cv.get(x + dx, y + dy)[3] >= 128:
                        add.append((x, y))
                        break
    for (x, y) in add:
        cv.set(x, y, colour)


def inner_edge(mask):
    """Pixels of a mask that touch its outside (4-neighbourhood)."""
    return {(x, y) for (x, y) in mask
            if any((x + dx, y + dy) not in mask for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))}


class LCG:
    """Small deterministic generator, independent of Python's own random."""

    def __init__(self, seed):
        self.s = seed & 0xffffffff

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xffffffff
        return self.s

    def uniform(self, a=0.0, b=1.0):
        return a + (b - a) * (self.next() / 4294967296.0)

    def randint(self, a, b):
        return a + self.next() % (b - a + 1)
