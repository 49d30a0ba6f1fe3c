#!/usr/bin/env bash
# What the player hears, measured: the simulator runs the stage paced into SDL's
# disk audio driver, and the capture is checked for clipping and loudness.
#   mix    20 s of the stage with fire held, weaving so the dragon takes hits
#   green  the stage song alone (no sound effects in res/)
#   boss   the boss song alone, played where the stage song would be
# Usage, from the repository root: tools/measure_audio.sh build/plain/quillorb-sim [mix|green|boss ...]
# Needs sox; keeps the captures when AUDIO_KEEP=DIR is set.
set -euo pipefail
sim=$(realpath "$1"); shift
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=${AUDIO_KEEP:-}
frames=1290  # the song starts at stage frame 30; 21 s are captured, the first second is skipped

capture() {  # name, res variant -> raw file in $work/NAME.raw
  local name=$1 dir=$work/$1
  mkdir -p "$dir/res" "$dir/save"
  for sub in "$root"/res/*; do ln -s "$sub" "$dir/res/$(basename "$sub")"; done
  case $name in
    green|boss) rm "$dir/res/se" ;;
  esac
  if [[ $name == boss ]]; then
    rm "$dir/res/bgm"; mkdir "$dir/res/bgm"
    cp "$root/res/bgm/list.ini" "$dir/res/bgm/"
    cp "$root/res/bgm/boss01.mid" "$dir/res/bgm/green01.mid"
    cp "$root/res/bgm/boss01.mid" "$dir/res/bgm/boss01.mid"
  fi
  # Start the stage, then fire throughout while weaving up and down through the waves.
  {
    echo "0-3: z"
    for ((f = 4; f < frames; f += 120)); do
      echo "$f-$((f + 59)): z up"
      echo "$((f + 60))-$((f + 119)): z down"
    done
  } > "$dir/run.script"
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/out.raw" \
      "$sim" --seed 7 --frames $frames --paced --no-draw --script run.script > /dev/null 2>&1)
  [[ -n $keep ]] && mkdir -p "$keep" && cp "$dir/out.raw" "$keep/$name.raw"
  report "$name" "$dir/out.raw"
}

report() {  # name, raw file
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import math, struct, sys
name, path = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
samples = struct.unpack('<%dh' % (len(data) // 2), data[:len(data) // 2 * 2])
# Songs alone: the 15 s from the song's first sound, so runs compare the same
# stretch of music. The mix: everything after the first second.
if name == 'mix':
    start, end = 2 * 44100, len(samples)
else:
    start = next((i for i, s in enumerate(samples) if s != 0), len(samples)) & ~1
    end = start + 2 * 44100 * 15
window = samples[start:end]
n = max(len(window), 1)
peak = max((abs(s) for s in window), default=0)
full = sum(1 for s in window if s >= 32767 or s <= -32767)
rms = math.sqrt(sum(s * s for s in window) / n)
db = lambda v: 20 * math.log10(v / 32768) if v > 0 else float('-inf')
print('%-6s seconds=%.1f peak=%d (%.2f dBFS) full-scale=%d rms=%.1f (%.2f dBFS)'
      % (name, len(window) / 2 / 44100, peak, db(peak), full, rms, db(rms)))
EOF
  if command -v sox > /dev/null; then
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$2" -n stat 2>&1 | grep -E 'Maximum amplitude|Minimum amplitude|RMS +amplitude' | sed 's/^/       sox: /'
  fi
}

for name in "${@:-mix green boss}"; do
  for n in $name; do capture "$n"; done
done
