"""Background layers: the cloud row with stars, and the ground silhouette.

Both tile horizontally: every shape is drawn with wrap-around in x, and the
hill line is a sum of sines whose periods divide the image width.
"""
import math

from raster import Canvas, rgb, ellipse_mask, polygon_mask, LCG

# --- cloud row ------------------------------------------------------------------
CLOUD_W, CLOUD_H = 512, 192
CLOUD_SHADES = [rgb('#1c2a6e'), rgb('#2a3c88'), rgb('#3e54a4'), rgb('#6a80c4'), rgb('#a4b4e4')]


def clouds():
    cv = Canvas(CLOUD_W, CLOUD_H)
    rnd = LCG(20240501)
    # stars first, so the clouds cover the ones that fall behind them
    for i in range(70):
        x = rnd.randint(0, CLOUD_W - 1)
        y = rnd.randint(4, CLOUD_H - 6)
        a = rnd.randint(90, 230)
        tint = rgb('#fff8d8', a) if rnd.next() & 1 else rgb('#d8e4ff', a)
        cv.set(x, y, tint)
        if i % 9 == 0:  # a few brighter twinkles
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                cv.set((x + dx) % CLOUD_W, y + dy, (tint[0], tint[1], tint[2], a // 3))

    # three rows of puffs merged into banks: the back row is a continuous
    # ceiling, the nearer rows hang lower and are lit more brightly
    rows = [[], [], []]
    x = 0.0
    while x < CLOUD_W:
        r = rnd.uniform(20, 32)
        rows[0].append((x, rnd.uniform(-4, 10), r))
        x += r * rnd.uniform(1.2, 1.7)
    x = 10.0
    while x < CLOUD_W:
        if rnd.uniform() < 0.7:
            r = rnd.uniform(12, 20)
            for j in range(rnd.randint(2, 4)):
                rows[1].append((x + j * r * 1.3, rnd.uniform(24, 36) - j % 2 * 4, r * rnd.uniform(0.75, 1.1)))
            x += r * 4
        x += rnd.uniform(30, 60)
    x = 60.0
    while x < CLOUD_W - 20:
        if rnd.uniform() < 0.5:
            r = rnd.uniform(8, 12)
            for j in range(rnd.randint(2, 3)):
                rows[2].append((x + j * r * 1.4, rnd.uniform(46, 54), r * rnd.uniform(0.7, 1.0)))
        x += rnd.uniform(80, 140)
    for depth, puffs in enumerate(rows):
        mask = set()
        for (px, py, r) in puffs:
            mask |= ellipse_mask(px, py, r * 1.6, r, CLOUD_W, CLOUD_H, wrap=True)
        base, mid, rim = CLOUD_SHADES[depth], CLOUD_SHADES[depth + 1], CLOUD_SHADES[depth + 2]
        for (mx, my) in mask:
            # distance up from the bank's lower edge decides the shade: the
            # undersides catch the moonlight, the bellies stay dark
            below = 0
            while below < 6 and (mx, my + below + 1) in mask:
                below += 1
            c = rim if below < 2 else mid if below < 5 else base
            if (mx, my - 1) not in mask and my > 0:
                c = mid          # a faint lit top where a puff shows its crown
            cv.set(mx, my, c)
    # thin wisps below the bank, half transparent
    for i in range(5):
        cx = rnd.uniform(0, CLOUD_W)
        cy = rnd.uniform(78, 120)
        L = rnd.uniform(40, 90)
        for (mx, my) in ellipse_mask(cx, cy, L, 2.6, CLOUD_W, CLOUD_H, wrap=True):
            if cv.get(mx, my)[3] == 0:
                cv.set(mx, my, rgb('#3e54a4', 110))
        for (mx, my) in ellipse_mask(cx + L * 0.1, cy - 0.8, L * 0.7, 1.2, CLOUD_W, CLOUD_H, wrap=True):
            if cv.get(mx, my)[3] < 255:
                cv.set(mx, my, rgb('#6a80c4', 130))
    return cv


# --- ground silhouette -----------------------------------------------------------
GROUND_W, GROUND_H = 1024, 256
LAND = rgb('#0a1c2c')
RIM = rgb('#2c5a74')
WINDOW = rgb('#ffd25a')


def hill_line(x):
    """Skyline row of the bare hills at column x (seamless over GROUND_W)."""
    t = 2 * math.pi * x / GROUND_W
    return (100 + 9 * math.sin(2 * t + 0.6) + 6 * math.sin(5 * t + 2.0)
            + 3 * math.sin(11 * t + 0.3) + 1.5 * math.sin(23 * t + 1.1))


def ground():
    cv = Canvas(GROUND_W, GROUND_H)
    W, H = GROUND_W, GROUND_H
    rnd = LCG(771)
    solid = set()
    for x in range(W):
        top = int(round(hill_line(x)))
        for y in range(top, H):
            solid.add((x, y))
    # pine trees in groves
    pines = []
    gx = 0
    while gx < W:
        n = rnd.randint(2, 6)
        for i in range(n):
            px = gx + rnd.randint(0, 40)
            pines.append((px % W, rnd.uniform(16, 30)))
        gx += rnd.randint(90, 170)
    for (px, hgt) in pines:
        base = hill_line(px) + 3
        for tier in range(3):
            ty = base - hgt * (0.3 + 0.33 * tier)
            wdt = hgt * (0.36 - 0.08 * tier)
            solid |= polygon_mask([(px - wdt, ty + hgt * 0.38), (px, ty - hgt * 0.2),
                                   (px + wdt, ty + hgt * 0.38)], W, H, wrap=True)
        solid |= polygon_mask([(px - 1, base - 4), (px + 1, base - 4), (px + 1, base + 2), (px - 1, base + 2)], W, H, wrap=True)
    # round-topped trees
    for i in range(7):
        px = rnd.uniform(0, W)
        r = rnd.uniform(7, 12)
        base = hill_line(px)
        solid |= ellipse_mask(px, base - r * 0.9, r, r * 0.85, W, H, wrap=True)
        solid |= ellipse_mask(px + r * 0.7, base - r * 0.5, r * 0.7, r * 0.6, W, H, wrap=True)
    # two towers with pointed roofs and lit windows
    windows = []
    for (tx, tw, th) in ((300, 14, 58), (318, 10, 40), (760, 16, 64)):
        base = hill_line(tx) + 6
        top = base - th
        solid |= polygon_mask([(tx - tw / 2, top), (tx + tw / 2, top), (tx + tw / 2, base), (tx - tw / 2, base)], W, H, wrap=True)
        solid |= polygon_mask([(tx - tw / 2 - 3, top + 1), (tx, top - tw * 1.3), (tx + tw / 2 + 3, top + 1)], W, H, wrap=True)
        for wy in range(int(top + 8), int(base - 12), 11):
            windows.append((int(tx) - 1, wy))
    for (x, y) in solid:
        cv.set(x, y, LAND)
    # moonlit rim along the top edge of every shape
    for (x, y) in solid:
        if (x, y - 1) not in solid:
            cv.set(x, y, RIM)
            if (x, y + 1) in solid:
                cv.set(x, y + 1, rgb('#18384e'))
    for (x, y) in windows:
        for dx in range(2):
            for dy in range(3):
                cv.set((x + dx) % W, y + dy, WINDOW)
    return cv
