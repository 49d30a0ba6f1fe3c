"""The two stage songs and the jingle's note list.

Melodies are written out by hand below; bass, chords, arpeggios and drums
follow the chord chart bar by bar.  Every song is a whole number of bars,
and nothing sounds past the last bar line, so the player's loop is seamless.
"""
from midi import Track, parse, song_bytes, note_number, EIGHTH

BAR = 8 * EIGHTH
PC = {'C': 0, 'C#': 1, 'D': 2, 'D#': 3, 'E': 4, 'F': 5, 'F#': 6, 'G': 7, 'G#': 8, 'A': 9, 'A#': 10, 'B': 11}

# GM drum keys
KICK, SNARE, CLAP, HAT, OPEN_HAT, CRASH, RIDE, TOM_LO, TOM_MID, TOM_HI = 36, 38, 39, 42, 46, 49, 51, 45, 47, 50


def chord(name):
    """'F#m', 'B7', 'Dsus' -> (root pitch class, intervals)."""
    root = name[:2] if len(name) > 1 and name[1] in '#' else name[:1]
    kind = name[len(root):]
    iv = {'': (0, 4, 7), 'm': (0, 3, 7), '7': (0, 4, 7, 10), 'sus': (0, 5, 7), 'm7': (0, 3, 7, 10)}[kind]
    return PC[root], iv


def voicing(name, low=55):
    """Close-position chord with its lowest note at or above `low`."""
    r, iv = chord(name)
    base = low + ((r - low) % 12)
    notes = sorted(base + i for i in iv[:3])
    # keep the voicing compact: fold the top note down if it climbs too high
    while notes[-1] > low + 14:
        notes = sorted([notes[-1] - 12] + notes[:-1])
    return notes


def bass_root(name, low=36):
    r, _ = chord(name)
    return low + ((r - low) % 12)


def bars_to_events(bars_fn, chart, start_bar=0):
    out = []
    for i, name in enumerate(chart):
        for (pos, length, notes, vel) in bars_fn(name, i):
            out.append(((start_bar + i) * BAR + pos, length, notes, vel))
    return out


def put(track, events, gate=0.9):
    for (t, L, ns, v) in events:
        track.notes([(t, L, ns)], vel=v, gate=gate)


# --- green01: the stage theme, D major, bright --------------------------------------
GREEN_BPM = 150

GREEN_A1 = """
A4:2 D5:2 F#5:3 E5:1 | E5:2 C#5:2 A4:4 | B4:2 D5:2 F#5:2 B5:2 | A5:3 G5:1 F#5:2 E5:2 |
F#5:2 A5:2 D6:3 C#6:1 | B5:2 A5:2 E5:4 | G5:2 F#5:2 E5:2 D5:2 | E5:6 r:2 |"""
GREEN_A2 = """
A4:2 D5:2 F#5:3 E5:1 | E5:2 C#5:2 A4:4 | B4:2 D5:2 F#5:2 B5:2 | A5:3 G5:1 F#5:2 E5:2 |
F#5:2 A5:2 D6:3 C#6:1 | B5:2 A5:2 E5:4 | G5:2 F#5:1 G5:1 A5:2 C#6:2 | D6:6 r:2 |"""
GREEN_B = """
B4:1 D5:1 G5:2 F#5:1 G5:1 B5:2 | A5:3 E5:1 C#5:4 | C#5:1 F#5:1 A5:2 G5:1 A5:1 C#6:2 | B5:3 A5:1 F#5:4 |
G5:2 B5:2 D6:2 B5:2 | C#6:2 A5:2 E5:2 C#5:2 | D5:2 F#5:2 A5:2 D6:2 | C#6:4 r:2 A4:2 |"""
GREEN_C = """
G5:4 E5:4 | F#5:4 A5:4 | B5:4 A5:2 G5:2 | A5:8 |
G5:2 B5:2 E6:4 | C#6:2 A5:2 F#5:4 | G5:2 A5:2 B5:2 D6:2 | E6:4 C#6:2 A5:2 |"""

GREEN_CHART = {
    'A1': ['D', 'A', 'Bm', 'G', 'D', 'A', 'G', 'A'],
    'A2': ['D', 'A', 'Bm', 'G', 'D', 'A', 'G', 'D'],
    'B': ['G', 'A', 'F#m', 'Bm', 'G', 'A', 'D', 'A'],
    'C': ['Em', 'F#m', 'G', 'A', 'Em', 'F#m', 'G', 'A'],
}
GREEN_FORM = ['A1', 'A2', 'B', 'C', 'A2']
GREEN_TUNES = {'A1': GREEN_A1, 'A2': GREEN_A2, 'B': GREEN_B, 'C': GREEN_C}


def green01():
    lead = Track('lead', 0)
    lead.setup(program=80, volume=88, pan=64, reverb=50, chorus=20)     # square lead
    echo = Track('lead echo', 1)
    echo.setup(program=11, volume=70, pan=84, reverb=70)                # vibraphone doubling
    comp = Track('piano', 2)
    comp.setup(program=4, volume=82, pan=44, reverb=45, chorus=30)      # electric piano
    bass = Track('bass', 3)
    bass.setup(program=33, volume=108, pan=64, reverb=10)               # finger bass
    arp = Track('harp', 4)
    arp.setup(program=46, volume=70, pan=96, reverb=60)
    pad = Track('strings', 5)
    pad.setup(program=48, volume=72, pan=40, reverb=70)
    drums = Track('drums', 9)
    drums.setup(program=0, volume=100, reverb=30)

    bar = 0
    for sec in GREEN_FORM:
        chart = GREEN_CHART[sec]
        tune, length = parse(GREEN_TUNES[sec])
        assert length == 8 * BAR
        lead.notes(tune, offset=bar * BAR, vel=100, gate=0.88)
        if sec in ('A2', 'B'):
            # the vibraphone doubles the tune an octave down for a fuller chorus
            echo.notes([(t, L, [n - 12 for n in ns]) for (t, L, ns) in tune], offset=bar * BAR, vel=62, gate=0.8)
        calm = sec == 'C'
        for i, name in enumerate(chart):
            t0 = (bar + i) * BAR
            v = voicing(name, 57)
            r = bass_root(name, 38)
            fifth = r + 7
            if calm:
                pad.notes([(0, BAR, v)], offset=t0, vel=70, gate=1.0)
                bass.notes([(0, 3 * EIGHTH, [r]), (3 * EIGHTH, 3 * EIGHTH, [r]), (6 * EIGHTH, 2 * EIGHTH, [fifth])],
                           offset=t0, vel=92, gate=0.9)
                for k in range(8):
                    n = (v + [v[0] + 12])[[0, 1, 2, 3, 2, 1, 2, 3][k]] + 12
                    arp.notes([(k * EIGHTH, EIGHTH, [n])], offset=t0, vel=64 if k % 2 else 76, gate=1.4)
            else:
                # bouncy comping: dotted-quarter, dotted-quarter, quarter
                comp.notes([(0, 3 * EIGHTH, v), (3 * EIGHTH, 3 * EIGHTH, v), (6 * EIGHTH, 2 * EIGHTH, v)],
                           offset=t0, vel=78, gate=0.55)
                pat = [r, r, r + 12, r, fifth, r, r + 12, fifth]
                for k, n in enumerate(pat):
                    bass.notes([(k * EIGHTH, EIGHTH, [n])], offset=t0, vel=104 if k % 2 == 0 else 86, gate=0.8)
                if sec != 'A1':
                    up = v + [v[0] + 12]
                    for k in range(8):
                        arp.notes([(k * EIGHTH, EIGHTH, [up[[0, 1, 2, 3, 2, 1, 2, 1][k]] + 12])],
                                  offset=t0, vel=58, gate=1.2)
            # drums
            last = i == 7
            d = []
            if i == 0:
                d.append((0, CRASH, 100))
            if calm:
                d += [(0, KICK, 100), (4, SNARE, 78), (3, KICK, 70)]
                d += [(k, RIDE, 66 if k % 2 else 80) for k in range(8)]
            else:
                d += [(0, KICK, 112), (3, KICK, 90), (4, KICK, 104), (2, SNARE, 100), (6, SNARE, 100)]
                d += [(k, HAT, 84 if k % 2 == 0 else 62) for k in range(8) if not (k == 7 and i % 2 == 1)]
                if i % 2 == 1:
                    d.append((7, OPEN_HAT, 78))
            if last:
                # fill into the next section (and into the loop's start)
                d = [x for x in d if x[0] < 4]
                d += [(4, SNARE, 96), (4.5, SNARE, 70), (5, TOM_HI, 98), (5.5, TOM_HI, 84),
                      (6, TOM_MID, 100), (6.5, TOM_MID, 88), (7, TOM_LO, 104), (7.5, SNARE, 110)]
            for (pos, key, vel) in d:
                drums.notes([(int(pos * EIGHTH), EIGHTH // 2, [key])], offset=t0, vel=vel, gate=0.9)
        bar += 8
    end = bar * BAR
    return song_bytes([lead, echo, comp, bass, arp, pad, drums], GREEN_BPM, end), bar


# --- boss01: E harmonic minor, driving ------------------------------------------------
BOSS_BPM = 168

BOSS_A = """
E5:3 G5:1 B5:2 A5:1 G5:1 | F#5:2 G5:2 E5:4 | E5:2 G5:1 C6:1 B5:2 G5:2 | A5:3 F#5:1 D5:4 |
E5:1 E5:1 G5:2 B5:2 E6:2 | D#6:2 E6:2 B5:4 | C6:2 B5:2 A5:2 G5:2 | F#5:4 D#5:4 |"""
BOSS_A2 = """
E5:3 G5:1 B5:2 A5:1 G5:1 | F#5:2 G5:2 E5:4 | E5:2 G5:1 C6:1 B5:2 G5:2 | A5:3 F#5:1 D5:4 |
E5:1 E5:1 G5:2 B5:2 E6:2 | D#6:2 E6:2 B5:4 | C6:3 B5:1 A5:2 C6:2 | B5:6 r:2 |"""
BOSS_B = """
A4:2 C5:2 E5:2 A5:2 | G5:3 F#5:1 E5:4 | F5:2 A5:2 C6:2 A5:2 | B5:4 A5:2 D#5:2 |
E5:2 A5:2 C6:3 B5:1 | B5:2 G5:2 E5:4 | F5:2 G5:1 A5:1 C6:2 B5:1 A5:1 | B5:8 |"""
BOSS_C = """
G5:2 C6:2 E6:4 | F#6:2 D6:2 A5:4 | G5:1 A5:1 B5:2 E6:2 G6:2 | F#6:4 E6:4 |
E6:2 D6:1 C6:1 B5:2 C6:2 | D6:2 C6:1 B5:1 A5:2 F#5:2 | D#6:4 F#6:4 | B5:4 D#6:2 F#6:2 |"""

BOSS_CHART = {
    'I': ['Em', 'Em', 'Em', 'Em'],
    'A': ['Em', 'Em', 'C', 'D', 'Em', 'Em', 'C', 'B'],
    'A2': ['Em', 'Em', 'C', 'D', 'Em', 'Em', 'C', 'B'],
    'B': ['Am', 'Em', 'F', 'B7', 'Am', 'Em', 'F', 'B'],
    'C': ['C', 'D', 'Em', 'Em', 'C', 'D', 'B', 'B'],
    'T': ['C', 'B', 'C', 'B'],
}
BOSS_FORM = ['I', 'A', 'A2', 'B', 'C', 'A', 'T']
BOSS_TUNES = {'A': BOSS_A, 'A2': BOSS_A2, 'B': BOSS_B, 'C': BOSS_C}


# The boss song's own balance stays; every part is turned down alike (the
# expression controller, about 40 * log10(value / 127) dB in the synthesiser)
# so that it sounds as loud as the stage song.
BOSS_EXPRESSION = 99


def boss01():
    e = BOSS_EXPRESSION
    lead = Track('lead', 0)
    lead.setup(program=62, volume=96, pan=64, reverb=45, chorus=10, expression=e)     # synth brass
    gtr = Track('guitar', 1)
    gtr.setup(program=30, volume=66, pan=36, reverb=30, expression=e)                 # distortion guitar
    ost = Track('ostinato', 2)
    ost.setup(program=81, volume=62, pan=92, reverb=40, expression=e)                 # saw lead, quiet
    bass = Track('bass', 3)
    bass.setup(program=38, volume=110, pan=64, reverb=5, expression=e)                # synth bass
    pad = Track('strings', 4)
    pad.setup(program=48, volume=80, pan=50, reverb=70, expression=e)
    timp = Track('timpani', 5)
    timp.setup(program=47, volume=100, pan=70, reverb=50, expression=e)
    drums = Track('drums', 9)
    drums.setup(program=0, volume=104, reverb=25, expression=e)

    bar = 0
    for sec in BOSS_FORM:
        chart = BOSS_CHART[sec]
        if sec in BOSS_TUNES:
            tune, length = parse(BOSS_TUNES[sec])
            assert length == 8 * BAR
            lead.notes(tune, offset=bar * BAR, vel=104, gate=0.92)
            if sec in ('A2', 'C'):
                # the guitar doubles an octave down for weight
                gtr.notes([(t, L, [n - 12 for n in ns]) for (t, L, ns) in tune], offset=bar * BAR, vel=84, gate=0.85)
        for i, name in enumerate(chart):
            t0 = (bar + i) * BAR
            v = voicing(name, 52)
            r = bass_root(name, 31)
            # galloping bass: root, root, octave, root ...
            pat = [r, r, r + 12, r, r, r + 12, r + 7, r + 12]
            for k, n in enumerate(pat):
                bass.notes([(k * EIGHTH, EIGHTH, [n])], offset=t0, vel=112 if k in (0, 3, 6) else 88, gate=0.7)
            pad.notes([(0, BAR, v)], offset=t0, vel=66 if sec in ('I', 'T') else 74, gate=1.0)
            # sixteenth ostinato on the chord: root, fifth, octave, fifth
            rr = voicing(name, 64)
            cell = [rr[0], rr[2], rr[0] + 12, rr[2]]
            for k in range(16):
                ost.notes([(k * EIGHTH // 2, EIGHTH // 2, [cell[k % 4]])], offset=t0,
                          vel=72 if k % 4 == 0 else 54, gate=0.7)
            if sec in ('I', 'T') or i in (0, 4):
                timp.notes([(0, 2 * EIGHTH, [r + 12])], offset=t0, vel=110, gate=0.9)
                if sec in ('I', 'T'):
                    timp.notes([(6 * EIGHTH, EIGHTH, [r + 12]), (7 * EIGHTH, EIGHTH, [r + 12])],
                               offset=t0, vel=90, gate=0.9)
            # drums: four on the floor, snare on 2 and 4; double time in the climax
            last = i == len(chart) - 1
            d = []
            if i == 0 and sec != 'T':
                d.append((0, CRASH, 108))
            if sec == 'I':
                d += [(0, KICK, 110), (4, KICK, 100), (6, KICK, 90), (7, KICK, 90)]
                d += [(k, HAT, 70) for k in range(0, 8, 2)]
            else:
                d += [(k, KICK, 110 if k == 0 else 96) for k in (0, 2, 4, 6)]
                d += [(2, SNARE, 104), (6, SNARE, 104)]
                if sec == 'C':
                    d += [(k + 0.5, HAT, 56) for k in range(8)] + [(k, HAT, 80) for k in range(8)]
                    d += [(3.5, SNARE, 60), (7.5, SNARE, 60)]
                else:
                    d += [(k, HAT, 86 if k % 2 == 0 else 64) for k in range(8)]
                    d += [(1, KICK, 70)] if i % 2 else []
            if last:
                d = [x for x in d if x[0] < 4]
                if sec == 'T':
                    d = [x for x in d if x[0] < 2] + [(k / 2.0, SNARE, 60 + k * 4) for k in range(4, 16)]
                    d += [(7, TOM_LO, 110), (7.5, TOM_LO, 116)]
                else:
                    d += [(4, TOM_HI, 100), (5, TOM_MID, 100), (6, TOM_LO, 106), (6.5, SNARE, 100),
                          (7, SNARE, 110), (7.5, SNARE, 118)]
            for (pos, key, vel) in d:
                drums.notes([(int(pos * EIGHTH), EIGHTH // 2, [key])], offset=t0, vel=vel, gate=0.9)
        bar += len(chart)
    end = bar * BAR
    return song_bytes([lead, gtr, ost, bass, pad, timp, drums], BOSS_BPM, end), bar


# --- jingle: a short fanfare, rendered by our own synth -----------------------------------
JINGLE_BPM = 132
JINGLE_LEAD = "G4:1 C5:1 E5:1 G5:1 E5:1 G5:1 C6:2 | C6:6 r:2 |"
JINGLE_HARM = "E4:1 G4:1 C5:1 E5:1 C5:1 E5:1 G5:2 | G5:6 r:2 |"
JINGLE_BASS = "C3:2 G2:2 E3:2 G2:2 | C3:6 r:2 |"
