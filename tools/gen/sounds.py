"""Sound effects and the jingle, synthesised sample by sample.

Each effect is a few oscillators and filtered noise with exponential
envelopes; every sound starts and ends with a short fade so it never clicks.
"""
import math
import struct
import wave

from raster import LCG
from midi import parse, EIGHTH, PPQ
import songs

RATE = 44100
TAU = 2 * math.pi


def write_wav(path, samples, channels=1):
    with wave.open(path, 'wb') as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b''.join(struct.pack('<h', max(-32767, min(32767, int(round(s * 32767))))) for s in samples))


def finish(buf, peak=0.89, fade_in=0.002, fade_out=0.01):
    """Normalise to `peak` and apply click-free raised-cosine edges."""
    m = max(1e-9, max(abs(s) for s in buf))
    out = [s * peak / m for s in buf]
    n_in = int(fade_in * RATE)
    n_out = int(fade_out * RATE)
    for i in range(n_in):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / n_in)
    for i in range(n_out):
        out[-1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / n_out)
    return out


class Noise:
    def __init__(self, seed):
        self.r = LCG(seed)

    def __call__(self):
        return self.r.uniform(-1.0, 1.0)


def lowpass(cut_hz):
    """One-pole low-pass; returns a stateful step(x, cutoff=None)."""
    st = {'y': 0.0}

    def step(x, c=None):
        f = c if c is not None else cut_hz
        a = 1 - math.exp(-TAU * f / RATE)
        st['y'] += a * (x - st['y'])
        return st['y']
    return step


def soft(x, drive):
    return math.tanh(x * drive) / math.tanh(drive)


def damage_mid():
    """The player is hit: a crunchy square that drops in pitch, with a thump."""
    n = int(0.34 * RATE)
    noise = Noise(11)
    lp = lowpass(3000)
    out = []
    ph = ph2 = 0.0
    for i in range(n):
        t = i / RATE
        f = 95 + 480 * math.exp(-t * 14)
        ph += f / RATE
        ph2 += 0.5 * f / RATE
        sq = 1.0 if (ph % 1.0) < 0.5 else -1.0
        sub = math.sin(TAU * ph2)
        env = math.exp(-t * 9) * min(1.0, t / 0.003)
        nz = lp(noise(), 5000 * math.exp(-t * 20) + 300) * math.exp(-t * 30)
        s = 0.45 * sq * env + 0.6 * sub * env + 0.9 * nz
        out.append(soft(s, 2.2))
    return finish(out)


def ballhit():
    """An enemy is hit: a short bright knock.

    Kept short and well below the other effects: a beam lands a hit on every
    frame, and each hit sounds on its own copy, so several copies overlap."""
    n = int(0.07 * RATE)
    noise = Noise(23)
    lp = lowpass(4000)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / RATE
        f = 1300 * math.exp(-t * 22) + 260
        ph += f / RATE
        tone = math.sin(TAU * ph) * math.exp(-t * 70)
        click = lp(noise()) * math.exp(-t * 140)
        out.append(0.8 * tone + 0.7 * click)
    return finish(out, peak=0.45, fade_out=0.015)


def charbanish():
    """A defeat: a falling rumble of filtered noise with a low boom and crackle."""
    n = int(0.9 * RATE)
    noise = Noise(37)
    crack = Noise(41)
    lp = lowpass(4000)
    lp2 = lowpass(800)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / RATE
        cut = 200 + 6000 * math.exp(-t * 6)
        body = lp(noise(), cut) * math.exp(-t * 4.2)
        f = 38 + 110 * math.exp(-t * 9)
        ph += f / RATE
        boom = math.sin(TAU * ph) * math.exp(-t * 5.5)
        pops = 0.0
        c = crack()
        if abs(c) > 0.9992 and t < 0.55:
            pops = c * 1.5
        rumble = lp2(noise() * 0.5 + pops, 900) * math.exp(-t * 3)
        out.append(soft(1.2 * body + 0.9 * boom + 0.8 * rumble, 1.6))
    return finish(out, fade_out=0.08)


def error_alarm():
    """Two-tone alarm, four beeps."""
    out = []
    beep = 0.17
    gap = 0.03
    ph = 0.0
    for k in range(4):
        f = 988 if k % 2 == 0 else 740
        n = int(beep * RATE)
        for i in range(n):
            t = i / RATE
            ph += f / RATE
            # a band-limited square (odd harmonics) sounds like a buzzer
            s = sum(math.sin(TAU * ph * h) / h for h in (1, 3, 5, 7))
            e = min(1.0, t / 0.005, (beep - t) / 0.01)
            out.append(s * e)
        out.extend([0.0] * int(gap * RATE))
    # quieter than the effects: a buzzer at full scale is painful
    return finish(out, peak=0.5)


def midi_hz(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def jingle():
    """A short fanfare: pulse lead, triangle harmony and bass."""
    sec_per_tick = 60.0 / songs.JINGLE_BPM / PPQ
    parts = [(songs.JINGLE_LEAD, 'pulse', 0.5), (songs.JINGLE_HARM, 'tri', 0.35), (songs.JINGLE_BASS, 'tri', 0.5)]
    total = 0
    notes = []
    for text, wave_kind, amp in parts:
        ev, length = parse(text)
        total = max(total, length)
        for (t, L, ns) in ev:
            for n in ns:
                notes.append((t * sec_per_tick, L * sec_per_tick, midi_hz(n), wave_kind, amp))
    dur = total * sec_per_tick + 0.4
    buf = [0.0] * int(dur * RATE)
    for (start, L, f, kind, amp) in notes:
        i0 = int(start * RATE)
        n = int((L * 0.95 + 0.25) * RATE)
        ph = 0.0
        for i in range(n):
            if i0 + i >= len(buf):
                break
            t = i / RATE
            ph += f / RATE
            p = ph % 1.0
            if kind == 'pulse':
                s = sum(math.sin(TAU * ph * h) * (1.0 / h) for h in (1, 2, 3, 4, 5, 6)) * 0.6
                s *= 1 + 0.1 * math.sin(TAU * 5.5 * t) * min(1.0, t / 0.3)   # gentle vibrato swell
            else:
                s = 4 * abs(p - 0.5) - 1
            rel = max(0.0, t - L * 0.95)
            env = min(1.0, t / 0.006) * math.exp(-rel * 18) * (0.75 + 0.25 * math.exp(-t * 6))
            buf[i0 + i] += amp * s * env
    return finish(buf, peak=0.8, fade_out=0.05)
