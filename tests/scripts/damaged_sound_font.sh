#!/usr/bin/env bash
# A damaged sound font is one line on standard error, the game's own: what
# FluidSynth and libinstpatch say of it goes to the game's log, which is off.
# The fonts are the system's General MIDI font cut short, with a lying chunk
# size, and with bits flipped in its sample headers and generator lists. The
# runs are paced (4 s), so that the font's loading has ended well before the
# run does, however slow the machine.
set -u
game=$(realpath "$1")
sim=$(realpath "$2/quillorb-sim")
font=/usr/share/sounds/sf2/TimGM6mb.sf2
[[ -f $font ]] || { echo "SKIP: no $font"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=1; }

/usr/bin/python3 - "$font" "$work" <<'PY'
import random, sys
font, work = sys.argv[1], sys.argv[2]
data = open(font, 'rb').read()
open(f'{work}/cut.sf2', 'wb').write(data[:len(data) // 2])
lying = bytearray(data)
at = lying.find(b'smpl')
lying[at + 4:at + 8] = (0x7fffffff).to_bytes(4, 'little')
open(f'{work}/lying.sf2', 'wb').write(lying)
flipped = bytearray(data)
chance = random.Random(1)
for tag in (b'shdr', b'igen', b'pgen'):
    at = flipped.find(tag) + 8
    for _ in range(200):
        flipped[at + chance.randrange(2000)] ^= 1 << chance.randrange(8)
open(f'{work}/flipped.sf2', 'wb').write(flipped)
PY

for damaged in cut lying flipped; do
  (cd "$(dirname "$0")/../.." && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLORB_SOUNDFONT="$work/$damaged.sf2" \
     timeout 60 "$sim" --seed 1 --frames 240 --paced >/dev/null 2>"$work/err")
  status=$?
  [[ $status -eq 0 ]] || fail "$damaged font: status $status"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$damaged font: standard error was: $(head -5 "$work/err")"
  grep -q "^quillorb: the sound font .* could not be loaded" "$work/err" || fail "$damaged font: not the game's line: $(head -2 "$work/err")"
done
[[ $failures -eq 0 ]] && echo "ok: a damaged sound font is the game's one line"
exit $failures
