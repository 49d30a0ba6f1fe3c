"""Sprites: the player's dragon, shots, status gauge and the sheep boss.

Everything is built from simple shapes (ellipses, polygons, strokes) that
are shaded in a few flat bands and outlined, so the pixels stay crisp.
"""
import math

from raster import (Canvas, rgb, ellipse_mask, polygon_mask, thick_line_mask,
                    paint, paint_shaded, outline, inner_edge, depth_map)

INK = rgb('#14142a')          # outline used by every sprite

# --- palettes (darkest .. lightest) -----------------------------------------
SCALE = [rgb('#1f5f4a'), rgb('#2e8b57'), rgb('#5ebe60'), rgb('#aee67a')]
SCALE_FAR = [rgb('#173f3a'), rgb('#1f5f4a'), rgb('#2e7c55'), rgb('#46a05a')]
BELLY = [rgb('#c49a52'), rgb('#ecce80'), rgb('#f8e4a8'), rgb('#fff4cc')]
WING = [rgb('#8c2a3c'), rgb('#c8463c'), rgb('#ee7a50'), rgb('#ffb070')]
WING_FAR = [rgb('#4c1a34'), rgb('#6e2238'), rgb('#8c2a3c'), rgb('#a8383e')]
HORN = [rgb('#a89070'), rgb('#d8c8a0'), rgb('#f4ecd0'), rgb('#ffffff')]


def part(cv, mask, shades, light=(-0.5, -0.85), line=INK, bands=(0.33, 0.62, 0.86)):
    """Paint a shaded shape with a 1-pixel contour where it covers earlier parts."""
    ring = set()
    for (x, y) in mask:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            q = (x + dx, y + dy)
            if q not in mask:
                ring.add(q)
    for (x, y) in ring:
        if cv.get(x, y)[3] >= 128:
            cv.set(x, y, line)
    paint_shaded(cv, mask, shades, light, bands)


def clip(mask, other):
    return mask & other


# --- dragon -------------------------------------------------------------------
# Wing poses: shoulder S, wrist W, finger tips F1..F3 and the root behind the
# shoulder B.  fly1 = wings up, fly2 = level and swept back, fly3 = down.
WING_POSES = {
    1: dict(S=(31, 14), W=(34, 0), F=[(28, 0), (21, 1), (16, 7)], B=(25, 14)),
    2: dict(S=(31, 14), W=(25, 6), F=[(8, 4), (4, 10), (14, 15)], B=(25, 15)),
    3: dict(S=(31, 15), W=(33, 25), F=[(27, 31), (18, 31), (12, 24)], B=(23, 17)),
}


def wing_polygon(pose, dx=0, dy=0):
    S, W, F, B = pose['S'], pose['W'], pose['F'], pose['B']
    pts = [S, W, F[0]]
    for a, b in zip(F, F[1:]):
        # scallop: the membrane sags towards the wrist between two fingers
        mx, my = (a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0
        pts.append((mx + (W[0] - mx) * 0.42, my + (W[1] - my) * 0.42))
        pts.append(b)
    pts.append(B)
    return [(x + dx, y + dy) for x, y in pts], (W[0] + dx, W[1] + dy), \
        [(x + dx, y + dy) for x, y in F], (S[0] + dx, S[1] + dy)


def draw_wing(cv, pose, dx, dy, shades, bone):
    W_, H_ = cv.w, cv.h
    poly, W, F, S = wing_polygon(pose, dx, dy)
    m = polygon_mask(poly, W_, H_)
    part(cv, m, shades, light=(-0.3, -1.0))
    # arm and finger bones
    arm = thick_line_mask([S, W], 1.1, W_, H_)
    paint(cv, arm, SCALE[1] if bone == WING[0] else SCALE_FAR[1])
    for f in F:
        fx = W[0] + (f[0] - W[0]) * 0.92
        fy = W[1] + (f[1] - W[1]) * 0.92
        paint(cv, thick_line_mask([W, (fx, fy)], 0.5, W_, H_) & m, bone)
    cv.set(int(W[0]), int(W[1]), HORN[1])     # the wrist claw


def dragon_frame(n):
    cv = Canvas(64, 32)
    W, H = 64, 32
    pose = WING_POSES[n]
    bob = {1: 1, 2: 0, 3: -1}[n]          # the body rises a pixel as the wings push down

    # far wing: offset forward and up, darker, partly hidden by the body;
    # when level it lies edge-on behind the near wing, so it is left out
    if n != 2:
        draw_wing(cv, pose, 4, -1 + bob, WING_FAR, WING_FAR[0])

    # far legs
    paint(cv, thick_line_mask([(24, 21 + bob), (26, 25 + bob)], 1.3, W, H), SCALE_FAR[1])
    paint(cv, thick_line_mask([(35, 20 + bob), (37, 23 + bob)], 1.2, W, H), SCALE_FAR[1])

    # tail: a tapering chain of discs swinging opposite the wings
    swing = {1: -1.5, 2: 0.0, 3: 1.5}[n]
    tail = set()
    for i in range(15):
        t = i / 14.0
        x = 21 - 17 * t
        y = 18 + bob + 4 * t * t - 5 * math.sin(t * 2.6) * 0.5 + swing * t * t
        r = 3.6 - 2.8 * t
        tail |= ellipse_mask(x, y, r, r, W, H)
    tx, ty = 4, 18 + bob + 4 - 5 * math.sin(2.6) * 0.5 + swing
    tail |= polygon_mask([(tx + 2, ty - 1), (tx - 3, ty - 3.5), (tx - 1.5, ty + 0.5), (tx - 3, ty + 3.5)], W, H)
    part(cv, tail, SCALE)

    # body
    body = ellipse_mask(28, 18.5 + bob, 10.5, 6.2, W, H)
    part(cv, body, SCALE)
    # back spikes along the spine
    for sx in (20, 25, 30):
        paint(cv, polygon_mask([(sx - 2, 13.5 + bob), (sx - 3.5, 10.5 + bob), (sx + 1.5, 13 + bob)], W, H), HORN[1])

    # neck and head
    neck = thick_line_mask([(33, 16.5 + bob), (40, 12.5 + bob), (43, 11 + bob)], 3.6, W, H)
    part(cv, neck, SCALE)
    head = ellipse_mask(46, 10 + bob, 6.2, 4.6, W, H)
    snout = ellipse_mask(52.5, 11.6 + bob, 5.2, 3.0, W, H)
    part(cv, head | snout, SCALE)
    # horns swept back
    paint(cv, polygon_mask([(43, 6.5 + bob), (36, 2.5 + bob), (42, 8.5 + bob)], W, H), HORN[1])
    paint(cv, polygon_mask([(46.5, 6 + bob), (41, 1.5 + bob), (45, 7.5 + bob)], W, H), HORN[2])
    # belly plates on the underside of body and neck
    belly = (ellipse_mask(29, 22 + bob, 9, 3.2, W, H) & body) | \
        (thick_line_mask([(34, 19.5 + bob), (41, 14.5 + bob)], 1.6, W, H) & neck) | \
        (ellipse_mask(51, 14.2 + bob, 5.0, 1.6, W, H) & snout)
    paint_shaded(cv, belly, BELLY, (-0.4, -0.9))
    for bx in (23, 27, 31, 35):
        if cv.get(bx, 23 + bob) in BELLY:
            cv.set(bx, 23 + bob, BELLY[0])
    # mouth line, nostril and eye
    for x in range(48, 56):
        cv.set(x, 13 + bob, rgb('#173f3a'))
    cv.set(56, 10 + bob, INK)
    cv.set(46, 8 + bob, rgb('#fff6c0'))
    cv.set(47, 8 + bob, rgb('#ffd23c'))
    cv.set(46, 9 + bob, rgb('#ffd23c'))
    cv.set(47, 9 + bob, INK)            # pupil looks forward
    cv.set(45, 7 + bob, INK)            # brow

    # near legs with little claws
    leg1 = thick_line_mask([(22, 22 + bob), (24, 26 + bob)], 1.6, W, H)
    leg2 = thick_line_mask([(33, 21 + bob), (35, 24.5 + bob)], 1.5, W, H)
    part(cv, leg1 | leg2, SCALE)
    cv.set(25, 27 + bob, HORN[1])
    cv.set(36, 25 + bob, HORN[1])

    # near wing in front of everything
    draw_wing(cv, pose, 0, bob, WING, WING[0])

    outline(cv, INK)
    return cv


def dragon_sheet():
    sheet = Canvas(192, 32)
    for i, n in enumerate((1, 2, 3)):
        sheet.put(dragon_frame(n), 64 * i, 0)
    return sheet


# --- shots ----------------------------------------------------------------------
def glow(cv, cx, cy, rx, ry, layers):
    """Concentric soft ellipses; layers: (scale, colour) from outside in."""
    for s, col in layers:
        for (x, y) in ellipse_mask(cx, cy, rx * s, ry * s, cv.w, cv.h):
            cv.blend(x, y, col)


def beam_piece():
    """A horizontal slice of the beam; pieces fired each frame join up."""
    cv = Canvas(32, 32)
    rows = {  # row offset from centre -> colour
        0: rgb('#ffffff'), 1: rgb('#ffffff'),
        2: rgb('#c8f8ff'), 3: rgb('#60e0ff'), 4: rgb('#2aa8ff', 220),
        5: rgb('#2a6cff', 150), 6: rgb('#3a40e0', 80), 7: rgb('#4030c0', 36),
    }
    for x in range(32):
        # soften only the very ends so the pieces still overlap into one beam
        end = min(x + 1, 32 - x)
        fade = min(1.0, end / 3.0)
        for k, col in rows.items():
            c = (col[0], col[1], col[2], int(col[3] * fade))
            for y in {15 - k, 16 + k}:
                cv.set(x, y, c)
    # a sparkle running along the core
    for x in (5, 6, 21, 22):
        cv.set(x, 13, rgb('#c8f8ff', 200))
        cv.set(x, 18, rgb('#c8f8ff', 200))
    return cv


def breath_puff():
    cv = Canvas(16, 16)
    m = set()
    for (cx, cy, r) in ((8, 8.5, 5.6), (5.2, 6.2, 3.2), (10.8, 6, 3.0), (11, 10.8, 3.0), (5.4, 11, 2.8)):
        m |= ellipse_mask(cx, cy, r, r, 16, 16)
    paint_shaded(cv, m, [rgb('#c0281c'), rgb('#ff6a1e'), rgb('#ffb52e'), rgb('#fff08a')],
                 light=(0.55, -0.6), bands=(0.3, 0.52, 0.75))
    for (x, y) in ellipse_mask(9.2, 7.6, 2.2, 2.0, 16, 16):
        cv.set(x, y, rgb('#fffbe0'))
    outline(cv, rgb('#5a1010', 230))
    return cv


def round_shot():
    cv = Canvas(16, 16)
    glow(cv, 8, 8, 7.6, 7.6, [(1.0, rgb('#ff4fa8', 70)), (0.86, rgb('#ff6ab8', 150))])
    glow(cv, 8, 8, 5.4, 5.4, [(1.0, rgb('#ffd84a')), (0.72, rgb('#fff6b0')), (0.42, rgb('#ffffff'))])
    cv.set(6, 5, rgb('#ffffff'))
    return cv


def bullet_sheet():
    sheet = Canvas(64, 32)
    sheet.put(beam_piece(), 0, 0)
    sheet.put(breath_puff(), 32, 0)     # bullet_normal02
    sheet.put(round_shot(), 48, 0)      # bullet_normal01
    return sheet


# --- status gauge ----------------------------------------------------------------
# A horizontal tube: centre line at y = 19.5, so the top 8 rows stay clear for
# the text line the game draws over each gauge.  The stretchable middles have
# identical columns; the end caps repeat that profile from column 16 on, and
# the filling's rounded tip starts at column 16 because the game draws short
# fillings from that column of the cap.
TUBE_CY = 19.5
IN_R, RIM_R, OUT_R = 5.0, 7.0, 8.0
CAP_X = 21.5
GOLD = [rgb('#7a4a1e'), rgb('#b8802c'), rgb('#e8c060'), rgb('#fff0b0')]
HOLLOW = rgb('#0c0a26', 210)


def rim_colour(y):
    t = (y + 0.5 - TUBE_CY)
    if t < -6:
        return GOLD[3]
    if t < 0:
        return GOLD[2]
    if t < 6:
        return GOLD[1]
    return GOLD[0]


def fill_colour(y):
    v = {14: 255, 15: 255, 16: 250, 17: 244, 18: 236, 19: 232, 20: 226, 21: 218, 22: 204, 23: 186, 24: 162}[y]
    return (v, v, v, 255)


def tube_pixel(d, y, filling):
    if filling:
        return fill_colour(y) if d <= IN_R else None
    if d <= IN_R:
        return HOLLOW
    if d <= RIM_R:
        return rim_colour(y)
    if d <= OUT_R:
        return INK
    return None


def tube_cell(filling, cap):
    cv = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            px, py = x + 0.5, y + 0.5
            if cap and px < CAP_X:
                d = math.hypot(px - CAP_X, py - TUBE_CY)
            else:
                d = abs(py - TUBE_CY)
            c = tube_pixel(d, y, filling)
            if c:
                cv.set(x, y, c)
    if filling and cap:
        # darker rim on the rounded tip so it reads as the fluid's meniscus
        m = {(x, y) for y in range(32) for x in range(32) if cv.get(x, y)[3] and x < 24}
        for (x, y) in inner_edge(m):
            if x < 22:
                v = int(cv.get(x, y)[0] * 0.78)
                cv.set(x, y, (v, v, v, 255))
    if not filling and cap:
        # a small diamond finial at the outer end
        dm = {(x, y) for y in range(32) for x in range(32)
              if abs(x + 0.5 - 8) + abs(y + 0.5 - TUBE_CY) <= 6.5}
        ring = {(x, y) for y in range(32) for x in range(32)
                if abs(x + 0.5 - 8) + abs(y + 0.5 - TUBE_CY) <= 7.5} - dm
        for (x, y) in ring:
            if cv.get(x, y)[3] == 0 or x < 13:
                cv.set(x, y, INK)
        paint_shaded(cv, dm, GOLD, light=(-0.6, -0.8))
        for (x, y) in ellipse_mask(8, TUBE_CY, 2.2, 2.2, 32, 32):
            cv.set(x, y, rgb('#ff5a5a') if y < TUBE_CY else rgb('#b81e3c'))
    return cv


def centre_piece():
    """Symmetric medallion; the game draws it twice (plain and mirrored)."""
    cv = Canvas(32, 32)
    cx, cy = 16.0, TUBE_CY
    for y in range(32):
        for x in range(32):
            px, py = x + 0.5, y + 0.5
            d = abs(py - cy)
            c = tube_pixel(d, y, False)
            r = math.hypot(px - cx, py - cy)
            if r <= 12.0:
                if r > 11.0:
                    c = INK
                elif r > 8.5:
                    c = GOLD[2] if py < cy - 3 else (GOLD[1] if py < cy + 4 else GOLD[0])
                    if py < cy - 8:
                        c = GOLD[3]
                elif r > 7.5:
                    c = INK
                else:
                    # a violet orb with a soft highlight, lit from straight above
                    t = (py - cy) / 7.5
                    if t < -0.45:
                        c = rgb('#d8b8ff')
                    elif t < 0.1:
                        c = rgb('#9c6cf0')
                    elif t < 0.6:
                        c = rgb('#6a3cc8')
                    else:
                        c = rgb('#40208c')
            # flanges at both edges, where the fillings end against the medallion
            if (px < 4 or px > 28) and abs(py - cy) <= 9.0 and r > 11.0:
                if abs(py - cy) > 8.0 or x in (3, 28):
                    c = INK
                else:
                    c = rim_colour(y) if abs(py - cy) > 4 else GOLD[1] if py > cy else GOLD[2]
            if c:
                cv.set(x, y, c)
    for (x, y) in ((14, 14), (15, 14), (16, 14), (17, 14), (15, 13), (16, 13)):
        cv.set(x, y, rgb('#ffffff'))
    for (x, y) in ((16, 10), (15, 10), (16, 29), (15, 29)):
        cv.set(x, y, GOLD[3])           # rivets, top and bottom
    return cv


def gauge_sheet():
    sheet = Canvas(96, 64)
    sheet.put(tube_cell(False, True), 0, 0)     # gauge_out_end
    sheet.put(tube_cell(False, False), 32, 0)   # gauge_out_mid
    sheet.put(centre_piece(), 64, 0)            # gauge_out_rot
    sheet.put(tube_cell(True, True), 0, 32)     # gauge_val_end
    sheet.put(tube_cell(True, False), 32, 32)   # gauge_val_mid
    return sheet


# --- the boss: a ram with an attitude ----------------------------------------------
WOOL = [rgb('#8a7c9c'), rgb('#c4bcd4'), rgb('#e8e4f0'), rgb('#ffffff')]
FACE = [rgb('#2a2032'), rgb('#43344c'), rgb('#5e4a68'), rgb('#7a6484')]
HORNC = [rgb('#6e5034'), rgb('#a88050'), rgb('#d8b47c'), rgb('#f4deb0')]


def sheep():
    W = H = 128
    cv = Canvas(W, H)
    # far legs
    for lx in (58, 96):
        part(cv, thick_line_mask([(lx, 92), (lx + 1, 116)], 4.2, W, H), FACE[:1] * 2 + FACE[1:3])
        paint(cv, ellipse_mask(lx, 118, 5.5, 3.2, W, H), INK)
    # wool: overlapping puffs, each shaded and contoured
    puffs = [(100, 50, 16), (84, 40, 17), (66, 38, 16), (112, 66, 14), (96, 74, 18),
             (74, 70, 20), (56, 76, 15), (50, 56, 15), (106, 86, 12), (82, 90, 14),
             (60, 92, 12), (118, 50, 9), (72, 52, 15)]
    for (x, y, r) in puffs:
        part(cv, ellipse_mask(x, y, r, r * 0.92, W, H), WOOL, line=rgb('#6a5c80'))
    # little curls in the fleece
    curls = [(62, 30), (90, 28), (108, 40), (78, 48), (100, 62), (64, 62), (86, 78), (110, 78),
               (70, 84), (52, 70), (96, 92), (60, 44), (118, 60), (82, 62)]
    for (x, y) in curls:
        if cv.get(x, y) in WOOL[2:]:
            for (ax, ay) in ((0, 0), (1, -1), (2, -1), (3, 0)):
                cv.set(x + ax, y + ay, WOOL[1])
    # near legs
    for lx in (48, 86):
        part(cv, thick_line_mask([(lx, 96), (lx - 1, 118)], 4.6, W, H), FACE)
        paint(cv, ellipse_mask(lx - 1, 120, 6, 3.4, W, H), INK)
        paint(cv, thick_line_mask([(lx - 5, 121), (lx + 3, 121)], 0.6, W, H), FACE[2])
    # tail tuft
    part(cv, ellipse_mask(121, 74, 6, 7, W, H), WOOL, line=rgb('#6a5c80'))

    # head, lowered and charging to the left
    head = ellipse_mask(30, 62, 14, 17, W, H) | ellipse_mask(18, 74, 10, 9, W, H)
    part(cv, head, FACE, light=(-0.4, -0.9))
    # muzzle lighter, nostrils, snarling mouth with fangs
    muzzle = ellipse_mask(14, 77, 7, 6, W, H) & head
    paint_shaded(cv, muzzle, [FACE[2], FACE[3], rgb('#9a84a4'), rgb('#b8a4c0')])
    for (x, y) in ((10, 74), (11, 74), (10, 75)):
        cv.set(x, y, INK)
    mouth = [(9, 82), (14, 84), (20, 83), (25, 81)]
    paint(cv, thick_line_mask(mouth, 0.6, W, H), INK)
    for (x, y) in ((13, 85), (13, 86), (19, 84), (19, 85)):
        cv.set(x, y, rgb('#fff8e8'))
    # wool fringe on the brow
    for (x, y, r) in ((34, 46, 7), (26, 47, 6), (40, 52, 6)):
        part(cv, ellipse_mask(x, y, r, r * 0.9, W, H), WOOL, line=rgb('#6a5c80'))
    # the eye: glowing red with a goat's slit, under a furious brow
    eye = ellipse_mask(23, 60, 4.2, 3.0, W, H)
    paint(cv, eye, rgb('#ff5a32'))
    for (x, y) in eye:
        if y >= 61:
            cv.set(x, y, rgb('#c81e1e'))
    paint(cv, thick_line_mask([(20, 60.5), (26, 60.5)], 0.6, W, H), INK)
    cv.set(21, 59, rgb('#ffffff'))
    paint(cv, thick_line_mask([(16, 55), (22, 56.5), (29, 59)], 1.2, W, H), INK)
    for (x, y) in ellipse_mask(23, 60, 5.2, 4.0, W, H) - eye:
        if cv.get(x, y) in FACE and y > 58:
            cv.set(x, y, INK)
    # ear
    part(cv, polygon_mask([(40, 60), (50, 66), (44, 70), (38, 66)], W, H), FACE)

    # the curled horn: a spiral that thins towards its tip
    horn = set()
    pts = []
    for i in range(70):
        t = i / 69.0
        # rises from the crown, sweeps back and down, and curls forward
        ang = -2.2 + t * 5.0
        rad = 14.5 - 9.5 * t
        pts.append((45 + rad * math.cos(ang), 57 + rad * math.sin(ang) * 0.95, 5.2 - 3.0 * t))
    for (x, y, r) in pts:
        horn |= ellipse_mask(x, y, r, r, W, H)
    part(cv, horn, HORNC, light=(-0.5, -0.85))
    # ridges across the horn
    for i in range(4, 64, 7):
        x, y, r = pts[i]
        x2, y2, _ = pts[i + 1]
        nx, ny = -(y2 - y), (x2 - x)
        L = math.hypot(nx, ny) or 1
        nx, ny = nx / L, ny / L
        seg = [(x - nx * (r - 0.8), y - ny * (r - 0.8)), (x + nx * (r - 0.8), y + ny * (r - 0.8))]
        paint(cv, thick_line_mask(seg, 0.45, W, H) & horn, HORNC[0])

    outline(cv, INK)
    return cv
