#!/usr/bin/env python3
"""Writes a SoundFont with only what the game's songs play: the presets their
notes sound under, those presets' instruments and the instruments' samples,
all else of the General MIDI font left out. The browser downloads the font,
and TimGM6mb whole is two thirds of the site; the songs use a dozen of its
presets.

    /usr/bin/python3 tools/make_sound_font.py [--zones] FULL.sf2 res/bgm/list.ini OUT.sf2

The songs are the ones the game registers: every line of the list (an id, a
TAB, a name; the game's own format, src/audio/music_list.cpp) names
res/bgm/NAME.mid. Their notes are followed channel by channel as FluidSynth
hears them (programs reset at the song's start and kept when it comes round,
channel 10 on the drum bank), so a preset counts only where a note sounds
under it (and the piano every channel starts on is kept, so FluidSynth has a
preset to reset to). --zones also leaves out the zones of those presets and instruments
that no note of the songs reaches (by key and velocity).

The made font must sound exactly as the full one in every song:
tests/audio/sound_font_subset_test.cpp renders both and compares the samples.
A song that selects a bank is refused rather than guessed at.
"""
import os
import struct
import sys

DRUM_CHANNEL = 9
DRUM_BANK = 128
GEN_KEY_RANGE = 43
GEN_VEL_RANGE = 44
GEN_INSTRUMENT = 41
GEN_SAMPLE = 53
# Zero points a SoundFont keeps after every sample, for the interpolation.
SAMPLE_GUARD = 46


class Refused(Exception):
    pass


# ---- the songs -------------------------------------------------------------

def read_list(path):
    """The songs a list names, as the game reads it: lines end at CR LF, fields
    split at runs of TABs, the second field the name."""
    with open(path, 'rb') as f:
        data = f.read()
    names = []
    for line in data.split(b'\r\n'):
        fields = [x for x in line.split(b'\t') if x]
        if len(fields) >= 2:
            names.append(fields[1].decode('cp932'))
    return names


def read_var(data, pos):
    value = 0
    for _ in range(4):
        b = data[pos]
        pos += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, pos
    raise Refused('a variable-length number of more than four bytes')


def song_messages(path):
    """The song's channel messages in the order the game's sequencer sends
    them: by time, then by track, then as they stand in the track."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:4] != b'MThd':
        raise Refused(path + ': not a Standard MIDI File')
    header = struct.unpack('>I', data[4:8])[0]
    tracks = struct.unpack('>H', data[10:12])[0]
    pos = 8 + header
    events = []
    track = 0
    while track < tracks and pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack('>I', data[pos + 4:pos + 8])[0]
        pos += 8
        end = pos + size
        if kind != b'MTrk':
            pos = end
            continue
        tick, status, order = 0, 0, 0
        while pos < end:
            delta, pos = read_var(data, pos)
            tick += delta
            if data[pos] & 0x80:
                status = data[pos]
                pos += 1
            if status == 0xFF:
                pos += 1
                length, pos = read_var(data, pos)
                pos += length
                continue
            if status in (0xF0, 0xF7):
                length, pos = read_var(data, pos)
                pos += length
                continue
            size_of = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            body = data[pos:pos + size_of]
            pos += size_of
            events.append((tick, track, order, status, body[0], body[1] if size_of == 2 else 0))
            order += 1
        pos = end
        track += 1
    events.sort()
    return [(e[3], e[4], e[5]) for e in events]


def fresh_channels():
    return [[DRUM_BANK if c == DRUM_CHANNEL else 0, 0] for c in range(16)]


def notes_by_preset(messages):
    """(bank, program) -> the (key, velocity) pairs sounded under it. The song
    is followed twice: it loops without a reset, so programs chosen late in it
    carry over into its start."""
    channels = fresh_channels()
    used = {}
    for _ in range(2):
        for status, a, b in messages:
            kind, channel = status & 0xF0, status & 0x0F
            if kind == 0xB0 and a in (0, 32):
                raise Refused('a song selects a bank (controller %d on channel %d)' % (a, channel + 1))
            if kind == 0xC0:
                channels[channel][1] = a
            elif kind == 0x90 and b > 0:
                used.setdefault(tuple(channels[channel]), set()).add((a, b))
    return used


# ---- the font --------------------------------------------------------------

def chunks(data, pos, end):
    while pos + 8 <= end:
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        yield cid, pos + 8, size
        pos += 8 + size + (size & 1)


def records(blob, size, fmt):
    return [struct.unpack_from(fmt, blob, i) for i in range(0, len(blob) - size + 1, size)]


PHDR, BAG, MOD, GEN, INST, SHDR = '<20sHHHIII', '<HH', '<HHhHH', '<HH', '<20sH', '<20sIIIIIBbHH'


class SoundFont:
    def __init__(self, path):
        with open(path, 'rb') as f:
            data = f.read()
        if data[:4] != b'RIFF' or data[8:12] != b'sfbk':
            raise Refused(path + ': not a SoundFont')
        self.lists = {}
        for cid, start, size in chunks(data, 12, len(data)):
            if cid == b'LIST':
                self.lists[data[start:start + 4]] = {c: data[s:s + n] for c, s, n in
                                                     chunks(data, start + 4, start + size)}
        sdta, pdta = self.lists[b'sdta'], self.lists[b'pdta']
        if b'sm24' in sdta:
            raise Refused('24-bit samples are not handled')
        self.smpl = sdta[b'smpl']
        self.phdr = records(pdta[b'phdr'], 38, PHDR)
        self.pbag = records(pdta[b'pbag'], 4, BAG)
        self.pmod = records(pdta[b'pmod'], 10, MOD)
        self.pgen = records(pdta[b'pgen'], 4, GEN)
        self.inst = records(pdta[b'inst'], 22, INST)
        self.ibag = records(pdta[b'ibag'], 4, BAG)
        self.imod = records(pdta[b'imod'], 10, MOD)
        self.igen = records(pdta[b'igen'], 4, GEN)
        self.shdr = records(pdta[b'shdr'], 46, SHDR)

    def find_preset(self, bank, program):
        """The preset FluidSynth plays for a bank and program: that one, or
        for a melody the program on bank 0, for drums the standard kit."""
        tries = [(bank, program)] + ([(DRUM_BANK, 0)] if bank == DRUM_BANK else [(0, program)])
        for b, p in tries:
            for i, h in enumerate(self.phdr[:-1]):
                if (h[2], h[1]) == (b, p):
                    return i
        raise Refused('no preset for bank %d program %d' % (bank, program))


def zones(bags, gens, first, last):
    """The zones of bags first..last-1, each a list of its generators."""
    return [gens[bags[b][0]:bags[b + 1][0]] for b in range(first, last)], \
           [(bags[b][1], bags[b + 1][1]) for b in range(first, last)]


def reaches(zone, notes):
    """Whether any (key, velocity) falls in the zone's ranges."""
    ranges = {g[0]: (g[1] & 0xFF, g[1] >> 8) for g in zone if g[0] in (GEN_KEY_RANGE, GEN_VEL_RANGE)}
    key = ranges.get(GEN_KEY_RANGE, (0, 127))
    vel = ranges.get(GEN_VEL_RANGE, (0, 127))
    return any(key[0] <= k <= key[1] and vel[0] <= v <= vel[1] for k, v in notes)


def kept_zones(gen_list, mod_ranges, link, notes, trim):
    """The zones kept, as (generators, modulator range): the global zone (one
    without a link at the end, first) always, the others where a note reaches."""
    kept = []
    for i, (zone, mods) in enumerate(zip(gen_list, mod_ranges)):
        linked = bool(zone) and zone[-1][0] == link
        if not linked and i == 0:
            kept.append((zone, mods))
        elif linked and (not trim or reaches(zone, notes)):
            kept.append((zone, mods))
    return kept


def subset(font, used, trim):
    """The sound font's pdta and smpl with only the presets of used
    ({preset index: notes}), their instruments and samples."""
    presets = sorted(used)
    # Instruments, with the notes that reach each through a kept preset zone.
    inst_notes = {}
    preset_zones = {}
    for p in presets:
        gl, mr = zones(font.pbag, font.pgen, font.phdr[p][3], font.phdr[p + 1][3])
        preset_zones[p] = kept_zones(gl, mr, GEN_INSTRUMENT, used[p], trim)
        for zone, _ in preset_zones[p]:
            if zone and zone[-1][0] == GEN_INSTRUMENT:
                reached = {n for n in used[p] if reaches(zone, [n])}
                inst_notes.setdefault(zone[-1][1], set()).update(reached)
    instruments = sorted(inst_notes)
    inst_zones = {}
    samples = set()
    for i in instruments:
        gl, mr = zones(font.ibag, font.igen, font.inst[i][1], font.inst[i + 1][1])
        inst_zones[i] = kept_zones(gl, mr, GEN_SAMPLE, inst_notes[i], trim)
        for zone, _ in inst_zones[i]:
            if zone and zone[-1][0] == GEN_SAMPLE:
                samples.add(zone[-1][1])
    # A stereo sample's other half goes with it.
    for s in list(samples):
        if font.shdr[s][9] & 0x06:
            samples.add(font.shdr[s][8])
    samples = sorted(samples)
    inst_index = {old: new for new, old in enumerate(instruments)}
    sample_index = {old: new for new, old in enumerate(samples)}

    def write_zones(zone_lists, link, remap):
        bags, gens, mods, heads = [], [], [], []
        for kept, src_mods in zone_lists:
            heads.append(len(bags))
            for zone, (m0, m1) in kept:
                bags.append((len(gens), len(mods)))
                gens.extend((g[0], remap[g[1]]) if g[0] == link else g for g in zone)
                mods.extend(src_mods[m0:m1])
        bags.append((len(gens), len(mods)))
        gens.append((0, 0))
        mods.append((0, 0, 0, 0, 0))
        return bags, gens, mods, heads

    pbag, pgen, pmod, pheads = write_zones([(preset_zones[p], font.pmod) for p in presets], GEN_INSTRUMENT, inst_index)
    ibag, igen, imod, iheads = write_zones([(inst_zones[i], font.imod) for i in instruments], GEN_SAMPLE, sample_index)
    phdr = [font.phdr[p][:3] + (pheads[n],) + font.phdr[p][4:] for n, p in enumerate(presets)]
    phdr.append((b'EOP',) + (0, 0, len(pbag) - 1, 0, 0, 0))
    inst = [(font.inst[i][0], iheads[n]) for n, i in enumerate(instruments)]
    inst.append((b'EOI', len(ibag) - 1))
    # The samples' points, each with the points that follow it in the full
    # font (its guard of zeros), one after another.
    smpl = bytearray()
    shdr = []
    for s in samples:
        name, start, end, loop_start, loop_end, rate, pitch, correction, link, kind = font.shdr[s]
        at = len(smpl) // 2
        smpl += font.smpl[2 * start:2 * (end + SAMPLE_GUARD)]
        smpl += bytes(2 * (at + end - start + SAMPLE_GUARD) - len(smpl))
        shift = at - start
        shdr.append((name, start + shift, end + shift, loop_start + shift, loop_end + shift, rate, pitch,
                     correction, sample_index.get(link, 0) if kind & 0x06 else 0, kind))
    shdr.append((b'EOS', 0, 0, 0, 0, 0, 0, 0, 0, 0))

    def pack(fmt, rows):
        return b''.join(struct.pack(fmt, *r) for r in rows)

    pdta = [(b'phdr', pack(PHDR, phdr)), (b'pbag', pack(BAG, pbag)), (b'pmod', pack(MOD, pmod)),
            (b'pgen', pack(GEN, pgen)), (b'inst', pack(INST, inst)), (b'ibag', pack(BAG, ibag)),
            (b'imod', pack(MOD, imod)), (b'igen', pack(GEN, igen)), (b'shdr', pack(SHDR, shdr))]
    return pdta, bytes(smpl), len(presets), len(instruments), len(samples)


def chunk(cid, body):
    return cid + struct.pack('<I', len(body)) + body + (b'\0' if len(body) & 1 else b'')


def riff_list(kind, items):
    return chunk(b'LIST', kind + b''.join(chunk(c, b) for c, b in items))


def info(font, note):
    """The full font's INFO, with a comment saying what was left out."""
    items = [(c, b) for c, b in font.lists[b'INFO'].items() if c != b'ICMT']
    comment = font.lists[b'INFO'].get(b'ICMT', b'').rstrip(b'\0')
    text = (comment + b'\n' if comment else b'') + note.encode('ascii')
    text += b'\0' * (2 - len(text) % 2)
    return items + [(b'ICMT', text)]


def main(argv):
    trim = '--zones' in argv
    args = [a for a in argv if a != '--zones']
    if len(args) != 3:
        print(__doc__.strip().split('\n\n')[1], file=sys.stderr)
        return 2
    full, song_list, out = args
    try:
        font = SoundFont(full)
        # A fresh channel's preset, so that FluidSynth finds one at every
        # reset; with --zones and no note under it, it keeps no zone.
        used = {font.find_preset(0, 0): set()}
        folder = os.path.dirname(song_list)
        for name in read_list(song_list):
            for (bank, program), notes in notes_by_preset(song_messages(os.path.join(folder, name + '.mid'))).items():
                used.setdefault(font.find_preset(bank, program), set()).update(notes)
        pdta, smpl, presets, instruments, samples = subset(font, used, trim)
    except (Refused, OSError, struct.error) as error:
        print('make_sound_font: %s' % error, file=sys.stderr)
        return 1
    note = 'Only the presets the songs of Quillorb play (%s), made by its tools/make_sound_font.py%s.' % (
        ', '.join('%d:%d' % (font.phdr[p][2], font.phdr[p][1]) for p in sorted(used)),
        ' with the zones their notes reach' if trim else '')
    body = b'sfbk' + riff_list(b'INFO', info(font, note)) + riff_list(b'sdta', [(b'smpl', smpl)]) + \
        riff_list(b'pdta', pdta)
    tmp = out + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)
    os.replace(tmp, out)
    print('make_sound_font: %s: %d presets, %d instruments, %d samples, %d bytes' % (
        out, presets, instruments, samples, os.path.getsize(out)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
