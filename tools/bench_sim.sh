#!/usr/bin/env bash
# Frames per second of the game's own loop through the simulator: logic alone
# and logic with drawing (software renderer), for the title, an ordinary stage
# stretch and the boss fight, plus the time from start to the first presented
# frame. Run from the repository root: tools/bench_sim.sh build/plain/quillorb-sim
set -euo pipefail
sim=$(realpath "$1")
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
mkdir "$work/save"
printf '0-3: z\n4-: z\n' > "$work/stage.script"
cd "$work"

fps() {  # frames, script, extra options -> frames per second
  "$sim" --seed 3 --frames "$1" ${2:+--script "$2"} --timing "${@:3}" 2>/dev/null |
    sed -n 's/.*fps=\([0-9.]*\).*/\1/p'
}
seconds() {
  "$sim" --seed 3 --frames "$1" --script "$2" --timing "${@:3}" 2>/dev/null |
    sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'
}

echo "scene            logic-only fps   logic+drawing fps"
echo "title            $(fps 600 '' --no-draw)   $(fps 600 '')"
echo "stage (0-2400)   $(fps 2400 "$work/stage.script" --no-draw)   $(fps 2400 "$work/stage.script")"
# The boss fight: the winning run's frames 2700 to 5500, by difference.
boss=$root/tests/scenarios/boss_win.script
for mode in --no-draw ""; do
  a=$(seconds 2700 "$boss" $mode)
  b=$(seconds 5500 "$boss" $mode)
  printf '%s ' "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.0f", 2800 / (b - a) }')"
done | awk '{ print "boss (2700-5500) " $1 "   " $2 }'
"$sim" --seed 3 --frames 1 --timing 2>/dev/null | sed -n 's/.*first-frame=\([0-9.]*ms\).*/start to first presented frame: \1/p'

# On a busy machine the wall clock says little; processor time does. Without
# an audio device (nothing mixes music on another thread), the processor
# time of the stage run less that of a one-frame run is what its frames cost.
cpu() {  # frames -> processor seconds of the stage run
  local TIMEFORMAT='%U %S'
  { time SDL_AUDIODRIVER=none "$sim" --seed 3 --frames "$1" --script "$work/stage.script" \
      >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'
}
one=$(cpu 1)
all=$(cpu 2400)
awk -v a="$one" -v b="$all" 'BEGIN {
  printf "stage (0-2400) logic+drawing by processor time: %.0f frames/s (%.2f ms a frame)\n",
         2399 / (b - a), 1000 * (b - a) / 2399 }'
