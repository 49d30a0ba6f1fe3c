#!/usr/bin/env bash
# What the player hears, measured: the simulator runs the game paced into SDL's
# disk audio driver, and the capture is checked for clipping and loudness.
#   run    60 s of stage and boss: the golden frames' beam run (seed 3), which
#          meets the boss at 45 s and fights it, with every sound effect
#   green  the stage song alone (no sound effects in res/), 20 s
#   boss   the boss song alone, played where the stage song would be, 20 s
# For each it prints the sample peak and RMS, the limiter's share of frames
# turned down (from the simulator), and, with ffmpeg, the EBU R 128 integrated
# loudness (LUFS), loudness range and true peak (dBTP) of its ebur128 filter.
# Aims: the run at -16 LUFS +-1 with a true peak at most -1 dBTP and the
# limiter on under 2 % of frames; the two songs within 1 LU of each other.
# Usage, from the repository root:
#   tools/measure_audio.sh build/plain/quillorb-sim [run|green|boss ...]
# Needs ffmpeg for the loudness (sox, if present, adds its stat); keeps the
# captures when AUDIO_KEEP=DIR is set.
set -euo pipefail
sim=$(realpath "$1"); shift
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=${AUDIO_KEEP:-}

capture() {  # name -> raw file in $work/NAME/out.raw
  local name=$1 dir=$work/$1 frames script seed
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
  if [[ $name == run ]]; then
    seed=3 frames=3900 script=$root/tests/gfx/golden/beam.script
  else
    # Start the stage, then fire throughout while weaving up and down.
    seed=7 frames=1380 script=$dir/run.script
    {
      echo "0-3: z"
      for ((f = 4; f < frames; f += 120)); do
        echo "$f-$((f + 59)): z up"
        echo "$((f + 60))-$((f + 119)): z down"
      done
    } > "$script"
  fi
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/out.raw" \
      "$sim" --seed $seed --frames $frames --paced --no-draw --script "$script" > "$dir/sim.out" 2>&1)
  [[ -n $keep ]] && mkdir -p "$keep" && cp "$dir/out.raw" "$keep/$name.raw"
  report "$name" "$dir/out.raw" "$dir/sim.out"
}

report() {  # name, raw file, simulator output
  local name=$1 raw=$2 cut=$2.cut
  # The stretch measured: from the first sound, 60 s of the run, 20 s of a song.
  /usr/bin/python3 - "$name" "$raw" "$cut" <<'EOF'
import math, struct, sys
name, path, cut = sys.argv[1], sys.argv[2], sys.argv[3]
data = open(path, 'rb').read()
samples = struct.unpack('<%dh' % (len(data) // 2), data[:len(data) // 2 * 2])
start = next((i for i, s in enumerate(samples) if s != 0), len(samples)) & ~1
seconds = 60 if name == 'run' else 20
window = samples[start:start + 2 * 44100 * seconds]
open(cut, 'wb').write(struct.pack('<%dh' % len(window), *window))
n = max(len(window), 1)
peak = max((abs(s) for s in window), default=0)
full = sum(1 for s in window if s >= 32767 or s <= -32767)
rms = math.sqrt(sum(s * s for s in window) / n)
db = lambda v: 20 * math.log10(v / 32768) if v > 0 else float('-inf')
print('%-6s seconds=%.1f peak=%d (%.2f dBFS) full-scale=%d rms=%.1f (%.2f dBFS)'
      % (name, len(window) / 2 / 44100, peak, db(peak), full, rms, db(rms)))
EOF
  sed -n 's/.*limited=\([0-9.]*%\).*/       limiter: turned down on \1 of the frames mixed/p' "$3"
  if command -v ffmpeg > /dev/null; then
    ffmpeg -nostats -hide_banner -f s16le -ar 44100 -ac 2 -i "$cut" -af ebur128=peak=true -f null - 2>&1 |
      awk '/Summary:/ { on = 1 } on && /I:|LRA:|Peak:/ { v[$1] = $2 }
           END { printf "       ebur128: integrated %s LUFS, range %s LU, true peak %s dBTP\n", v["I:"], v["LRA:"], v["Peak:"] }'
  fi
  if command -v sox > /dev/null; then
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$cut" -n stat 2>&1 |
      grep -E 'Maximum amplitude|RMS +amplitude|Rough +frequency' | sed 's/^/       sox: /'
  fi
}

for name in "${@:-run green boss}"; do
  for n in $name; do capture "$n"; done
done
