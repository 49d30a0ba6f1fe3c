#!/usr/bin/python3
"""Build every file under res/ from the sources in tools/gen/.

    /usr/bin/python3 tools/make_assets.py            # regenerate res/
    /usr/bin/python3 tools/make_assets.py --preview  # also write tools/out/*.png

The output is byte-for-byte reproducible: fixed seeds, no timestamps in the
PNGs, a fixed Ogg serial number, and the font subset keeps the source's dates.
Needs only Debian packages: python3, python3-fonttools (pyftsubset),
vorbis-tools (oggenc) and fonts-klee.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
RES = os.path.join(ROOT, 'res')
sys.path.insert(0, os.path.join(HERE, 'gen'))

import backgrounds  # noqa: E402
import songs        # noqa: E402
import sounds       # noqa: E402
import sprites      # noqa: E402
from raster import Canvas  # noqa: E402

FONT_SOURCE = '/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf'
FONT_LICENSE = '/usr/share/doc/fonts-klee/copyright'

# What the game draws: printable ASCII, kana, and a few full-width marks.
FONT_UNICODES = ['U+0020-007E', 'U+3041-3096', 'U+309B-309C', 'U+30A0-30FF',
                 'U+2605', 'U+FF01', 'U+300C-300D', 'U+30FC', 'U+3001-3002']


def path(*p):
    full = os.path.join(RES, *p)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    return full


def write_list(rel, entries):
    # id, TAB, name, CR LF: the game's list reader splits lines at CR LF only
    with open(path(*rel), 'wb') as f:
        for (i, name) in entries:
            f.write(('%d\t%s\r\n' % (i, name)).encode('ascii'))


def build_images():
    images = {
        ('gui', 'dragon01.png'): sprites.dragon_sheet(),
        ('gui', 'gauge.png'): sprites.gauge_sheet(),
        ('gui', 'bullet01.png'): sprites.bullet_sheet(),
        ('gui', 'hituzi01.png'): sprites.sheep(),
        ('bg', 'cloud01.png'): backgrounds.clouds(),
        ('bg', 'surface01.png'): backgrounds.ground(),
    }
    for rel, cv in images.items():
        cv.save(path(*rel))
    return images


def build_sounds():
    sounds.write_wav(path('se', 'damage_mid.wav'), sounds.damage_mid())
    sounds.write_wav(path('se', 'ballhit.wav'), sounds.ballhit())
    sounds.write_wav(path('se', 'charbanish.wav'), sounds.charbanish())
    sounds.write_wav(path('sound', 'error.wav'), sounds.error_alarm())
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'jingle01.wav')
        sounds.write_wav(wav, sounds.jingle())
        subprocess.run(['oggenc', '--quiet', '-s', '1', '-q', '4', '-o', path('me', 'jingle01.ogg'), wav],
                       check=True)
    write_list(('me', 'list.ini'), [(1, 'jingle01')])


def build_music():
    for name, fn in (('green01', songs.green01), ('boss01', songs.boss01)):
        data, _ = fn()
        with open(path('bgm', name + '.mid'), 'wb') as f:
            f.write(data)
    write_list(('bgm', 'list.ini'), [(1, 'green01'), (2, 'boss01')])


def build_font():
    out = path('font', 'sorafude-P.ttf')
    subprocess.run(['pyftsubset', FONT_SOURCE, '--unicodes=' + ','.join(FONT_UNICODES),
                    '--output-file=' + out, '--layout-features=kern,palt,vert,vrt2',
                    '--no-hinting', '--desubroutinize'], check=True)
    shutil.copyfile(FONT_LICENSE, path('font', 'LICENSE'))


# --- previews (not part of res/) ------------------------------------------------------
SKY = (0, 8, 68, 255)


def contact_sheet(images, out):
    tiles = [images[('gui', n)] for n in ('dragon01.png', 'bullet01.png', 'gauge.png', 'hituzi01.png')]
    rows = []
    for cv in tiles:
        rows.append((cv, cv.scaled(4)))
    width = max(a.w + b.w for a, b in rows) + 24
    height = sum(max(a.h, b.h) + 12 for a, b in rows) + 12
    sheet = Canvas(width, height, SKY)
    y = 8
    for a, b in rows:
        sheet.paste(a, 8, y)
        sheet.paste(b, a.w + 16, y)
        y += max(a.h, b.h) + 12
    sheet.save(out)


def background_mock(images, out, frame=600):
    """The background as the game composes it (see DrawBackground)."""
    W, H = 800, 600
    sc = Canvas(W, H, SKY)
    cx = frame * 1.5
    cl, gr = images[('bg', 'cloud01.png')], images[('bg', 'surface01.png')]

    def layer(img, k, top, alpha):
        w = img.w
        start = (-(W // 2) - cx) * k + W // 2 - w
        shift = math.fmod(start, w)
        for i in range(W // w + 2):
            ox, oy = int(round(i * w + shift)), int(round(top))
            for y in range(img.h):
                if 0 <= oy + y < H:
                    for x in range(max(0, -ox), min(img.w, W - ox)):
                        c = img.px[y * img.w + x]
                        if c[3]:
                            sc.blend(ox + x, oy + y, (c[0], c[1], c[2], c[3] * alpha // 255))
    sh = gr.h
    layer(cl, 0.3, 0, 255)
    layer(gr, 0.8 * 0.4, (100 - 256) * 0.8 * 0.4 + H - sh, 120)
    layer(gr, 0.8 * 0.7, (100 - 128) * 0.8 * 0.7 + H - sh, 180)
    layer(gr, 0.8, 100 * 0.8 + H - sh, 255)
    # the status display as the game draws it: health 70/100 left, mana 40/100 right
    g = images[('gui', 'gauge.png')]

    def cell(cx_, cy_):
        c = Canvas(32, 32)
        for yy in range(32):
            for xx in range(32):
                c.px[yy * 32 + xx] = g.px[(cy_ + yy) * g.w + cx_ + xx]
        return c

    def draw(c, x, y, alpha, tint=(255, 255, 255), mirror=False, sx0=0, sw=32, stretch_to=None):
        w = (stretch_to - x) if stretch_to is not None else sw
        for yy in range(32):
            for xx in range(w):
                src = sx0 + (xx * sw // w if stretch_to is not None else xx)
                if mirror:
                    src = sx0 + sw - 1 - (xx * sw // w if stretch_to is not None else xx)
                p = c.px[yy * 32 + src]
                if p[3]:
                    sc.blend(x + xx, y + yy, (p[0] * tint[0] // 255, p[1] * tint[1] // 255, p[2] * tint[2] // 255,
                                              p[3] * alpha // 255))
    oe, om, orot, ve, vm = cell(0, 0), cell(32, 0), cell(64, 0), cell(0, 32), cell(32, 32)
    x, y, w = 400, 552, 50
    draw(orot, x - 16, y, 190)
    draw(om, x - w, y, 190, stretch_to=x - 16)
    draw(oe, x - w - 32, y, 190)
    f = 35
    draw(vm, x - f, y, 220, (220, 60, 60), stretch_to=x - 16)
    draw(ve, x - f - 32, y, 220, (220, 60, 60))
    draw(orot, x - 16, y, 190, mirror=True)
    draw(om, x + 16, y, 190, mirror=True, stretch_to=x + w)
    draw(oe, x + w, y, 190, mirror=True)
    m = 10
    draw(ve, x + 16, y, 220, (70, 90, 250), mirror=True, sx0=16, sw=m)
    # the player and the boss for scale
    sc.paste(crop(images[('gui', 'dragon01.png')], 64, 0, 64, 32), 150, 300)
    sc.paste(images[('gui', 'hituzi01.png')], 560, 220)
    sc.save(out)


def crop(cv, x0, y0, w, h):
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            c.px[y * w + x] = cv.px[(y0 + y) * cv.w + x0 + x]
    return c


def main():
    images = build_images()
    build_sounds()
    build_music()
    build_font()
    if '--preview' in sys.argv:
        os.makedirs(os.path.join(HERE, 'out'), exist_ok=True)
        contact_sheet(images, os.path.join(HERE, 'out', 'contact.png'))
        background_mock(images, os.path.join(HERE, 'out', 'mock.png'))
    print('assets written to', RES)


if __name__ == '__main__':
    main()
