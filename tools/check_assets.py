#!/usr/bin/python3
"""Sanity checks for res/: font coverage, song length and loudness, sounds.

    /usr/bin/python3 tools/check_assets.py

Renders the songs with fluidsynth (Debian's fluidsynth and
timgm6mb-soundfont packages) into tools/out/ and measures them in one-second
windows, so a silent gap or a song shorter than a minute shows up at once.
"""
import array
import math
import os
import struct
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
RES = os.path.join(ROOT, 'res')
OUT = os.path.join(HERE, 'out')
SF2 = '/usr/share/sounds/sf2/TimGM6mb.sf2'

TEXTS = ["Quillorb", "Press 'Z'!!", "Level 0123456789-", "Z : Shot", "Z+X : Power Shot (Use Mana)",
         "C : Change Shot Type", "ショット", "ブレス", "ビーム", "HP", "MP", "/", "Health : ", " : Mana",
         "★", "！", "「」", "ー"]


def midi_length(path):
    """Seconds from the first tick to the last end-of-track, honouring tempo."""
    data = open(path, 'rb').read()
    ppq = struct.unpack('>H', data[12:14])[0]
    pos = 14
    tempo_map = [(0, 500000)]
    ends = []
    hanging = 0
    while pos < len(data):
        tag, size = data[pos:pos + 4], struct.unpack('>I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        pos += 8 + size
        if tag != b'MTrk':
            continue
        i = t = 0
        status = 0
        on = {}
        while i < len(body):
            d = 0
            while True:
                b = body[i]
                i += 1
                d = (d << 7) | (b & 0x7f)
                if b < 0x80:
                    break
            t += d
            b = body[i]
            if b == 0xFF:
                kind, ln = body[i + 1], body[i + 2]
                if kind == 0x51:
                    tempo_map.append((t, int.from_bytes(body[i + 3:i + 6], 'big')))
                if kind == 0x2F:
                    ends.append(t)
                i += 3 + ln
                continue
            if b & 0x80:
                status = b
                i += 1
            n = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            if status & 0xF0 == 0x90 and body[i + 1] > 0:
                on[(status & 15, body[i])] = on.get((status & 15, body[i]), 0) + 1
            elif status & 0xF0 in (0x80, 0x90):
                k = (status & 15, body[i])
                on[k] = on.get(k, 0) - 1
            i += n
        hanging += sum(v for v in on.values() if v > 0)
    end = max(ends)
    # a tempo event at tick 0 replaces the default of 120 bpm
    tempo_map = sorted(dict(sorted(tempo_map, key=lambda e: e[0])).items())
    sec = 0.0
    for k, (t, tempo) in enumerate(tempo_map):
        nxt = tempo_map[k + 1][0] if k + 1 < len(tempo_map) else end
        sec += (min(nxt, end) - t) / ppq * tempo / 1e6
    return sec, end, ppq, hanging


def read_wav(path):
    with wave.open(path) as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(n)
    if width == 2:
        a = array.array('h', raw)
        scale = 32768.0
    else:
        a = array.array('i', raw)
        scale = 2147483648.0
    mono = [sum(a[i + c] for c in range(ch)) / ch / scale for i in range(0, len(a), ch)]
    return mono, rate


def db(x):
    return 20 * math.log10(max(x, 1e-9))


def check_font():
    from fontTools.ttLib import TTFont
    f = TTFont(os.path.join(RES, 'font', 'sorafude-P.ttf'))
    cmap = f.getBestCmap()
    missing = sorted({c for t in TEXTS for c in t if ord(c) not in cmap})
    print('font: %d glyphs, family %r, missing %r' % (len(f.getGlyphOrder()), f['name'].getDebugName(1), missing))
    return not missing


def check_song(name):
    mid = os.path.join(RES, 'bgm', name + '.mid')
    sec, end, ppq, hanging = midi_length(mid)
    bars = end / (4 * ppq)
    os.makedirs(OUT, exist_ok=True)
    wav = os.path.join(OUT, name + '.wav')
    subprocess.run(['fluidsynth', '-ni', '-F', wav, '-r', '44100', SF2, mid], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s, rate = read_wav(wav)
    s = s[:int(sec * rate)]
    wins = [s[i:i + rate] for i in range(0, len(s) - rate + 1, rate)]
    rms = [db(math.sqrt(sum(x * x for x in w) / len(w))) for w in wins]
    peak = db(max(abs(x) for x in s))
    total = db(math.sqrt(sum(x * x for x in s) / len(s)))
    ok = sec >= 60 and bars == int(bars) and hanging == 0 and min(rms) > -45
    print('%s: %.2f s, %g bars, hanging notes %d, peak %.1f dBFS, RMS %.1f dBFS, '
          '1 s windows RMS min %.1f / max %.1f dBFS%s' % (name, sec, bars, hanging, peak, total, min(rms), max(rms),
                                                         '' if ok else '  <-- CHECK'))
    return ok


def check_sound(rel):
    s, rate = read_wav(os.path.join(RES, rel))
    peak = max(abs(x) for x in s)
    rms = math.sqrt(sum(x * x for x in s) / len(s))
    edges = max(abs(s[0]), abs(s[-1]))
    ok = edges < 0.01 and peak < 1.0
    print('%s: %.3f s, %d Hz, peak %.1f dBFS, RMS %.1f dBFS, first/last sample %.4f%s'
          % (rel, len(s) / rate, rate, db(peak), db(rms), edges, '' if ok else '  <-- CHECK'))
    return ok


def main():
    ok = check_font()
    for n in ('green01', 'boss01'):
        ok &= check_song(n)
    for rel in ('se/damage_mid.wav', 'se/ballhit.wav', 'se/charbanish.wav', 'sound/error.wav'):
        ok &= check_sound(rel)
    for rel in ('bgm/list.ini', 'me/list.ini'):
        print(rel, open(os.path.join(RES, rel), 'rb').read())
    print('all checks passed' if ok else 'SOME CHECKS FAILED')
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
