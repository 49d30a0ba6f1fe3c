"""Minimal Standard MIDI File (format 1) writer plus a small note notation.

Notation: space separated tokens "PITCH:LEN", LEN in eighth notes (0.5 = a
sixteenth).  PITCH is a note name with octave (C4 = 60, sharps only, e.g.
F#5), a chord "C4+E4+G4", a General MIDI drum number, or "r" for a rest.
"|" marks a bar line and is checked: every bar must add up to one bar.
"""
import struct

PPQ = 480
EIGHTH = PPQ // 2
NAMES = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def note_number(name):
    if name.isdigit():
        return int(name)
    base = NAMES[name[0]]
    i = 1
    if name[i] == '#':
        base += 1
        i += 1
    elif name[i] == 'b':
        base -= 1
        i += 1
    return 12 * (int(name[i:]) + 1) + base


def parse(text, bar_eighths=8):
    """-> list of (start_tick, length_ticks, [notes]); notes empty for rests."""
    out = []
    t = 0
    bar_start = 0
    for tok in text.split():
        if tok == '|':
            if t - bar_start != bar_eighths * EIGHTH:
                raise ValueError('bar of %d eighths near %r' % ((t - bar_start) / EIGHTH, out[-3:]))
            bar_start = t
            continue
        p, d = tok.split(':')
        ticks = int(round(float(d) * EIGHTH))
        if p != 'r':
            out.append((t, ticks, [note_number(n) for n in p.split('+')]))
        t += ticks
    if t - bar_start not in (0, bar_eighths * EIGHTH):
        raise ValueError('last bar has %d eighths' % ((t - bar_start) / EIGHTH))
    return out, t


def vlq(n):
    b = [n & 0x7f]
    n >>= 7
    while n:
        b.append(0x80 | (n & 0x7f))
        n >>= 7
    return bytes(reversed(b))


class Track:
    def __init__(self, name, channel=0):
        self.name = name
        self.ch = channel
        self.ev = []            # (tick, order, bytes)

    def add(self, tick, data, order=1):
        self.ev.append((tick, order, bytes(data)))

    def setup(self, program=None, volume=100, pan=64, reverb=40, chorus=0, expression=127):
        """Everything the loop needs to sound right, at tick 0."""
        c = self.ch
        self.add(0, [0xB0 | c, 121, 0], 0)           # reset controllers
        if program is not None:
            self.add(0, [0xC0 | c, program], 0)
        self.add(0, [0xB0 | c, 7, volume], 0)
        self.add(0, [0xB0 | c, 10, pan], 0)
        self.add(0, [0xB0 | c, 91, reverb], 0)
        self.add(0, [0xB0 | c, 93, chorus], 0)
        self.add(0, [0xB0 | c, 11, expression], 0)  # a whole song's level, the mix kept

    def notes(self, events, offset=0, vel=96, gate=0.9, accent=None):
        for (t, L, ns) in events:
            v = vel
            if accent:
                v = accent(t + offset, v)
            on = offset + t
            off = on + max(1, int(L * gate))
            for n in ns:
                # note-offs sort before note-ons at the same tick
                self.add(on, [0x90 | self.ch, n, max(1, min(127, v))], 2)
                self.add(off, [0x80 | self.ch, n, 0], 1)

    def tidy(self, end):
        """Sort events, cut ringing notes at the loop end, and make sure a
        re-struck note is released before it sounds again (an early note-off
        would otherwise cut the new note short)."""
        evs = []
        for (t, o, b) in self.ev:
            if t > end:
                assert b[0] & 0xF0 == 0x80, self.name
                t = end
            evs.append((t, o, b))
        evs.sort(key=lambda e: (e[0], e[1]))
        out = []
        depth = {}
        for (t, o, b) in evs:
            kind = b[0] & 0xF0
            if kind == 0x90:
                k = b[1]
                if depth.get(k, 0) > 0:
                    out.append((t, 1, bytes([0x80 | (b[0] & 0x0F), k, 0])))
                depth[k] = depth.get(k, 0) + 1
                out.append((t, o, b))
            elif kind == 0x80:
                k = b[1]
                depth[k] = depth.get(k, 0) - 1
                if depth[k] == 0:
                    out.append((t, o, b))
                elif depth[k] < 0:
                    depth[k] = 0
            else:
                out.append((t, o, b))
        assert all(v == 0 for v in depth.values()), self.name
        return out

    def bytes(self, end):
        evs = self.tidy(end)
        data = bytearray()
        name = self.name.encode('ascii')
        data += vlq(0) + b'\xff\x03' + vlq(len(name)) + name
        last = 0
        for (t, _, b) in evs:
            data += vlq(t - last) + b
            last = t
        # end of track exactly on the final bar line, so the loop has no gap
        data += vlq(end - last) + b'\xff\x2f\x00'
        return b'MTrk' + struct.pack('>I', len(data)) + bytes(data)


def song_bytes(tracks, bpm, end, timesig=(4, 4)):
    tempo = int(round(60000000 / bpm))
    cond = Track('conductor')
    cond.add(0, [0xFF, 0x51, 3] + list(tempo.to_bytes(3, 'big')), 0)
    cond.add(0, [0xFF, 0x58, 4, timesig[0], 2, 24, 8], 0)
    out = b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks) + 1, PPQ)
    out += cond.bytes(end)
    for t in tracks:
        out += t.bytes(end)
    return out
