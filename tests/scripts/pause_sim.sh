#!/usr/bin/env bash
# Pausing is invisible to the rules: a run paused and resumed reaches the very
# state of the same run never paused, the frames after the pause shifted by its
# length. Both runs go through the simulator, headless and without drawing
# (the pause's picture is checked by the pause tests of the main loop).
set -u
sim="$(cd "$2" && pwd)/quillorb-sim"
root=$(pwd)
[[ -x "$sim" ]] || { echo "no simulator at $sim"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
mkdir "$work/save"

paused=$root/tests/scenarios/pause_resume.script
# The same inputs without the pause: frames from 331 on come 99 passes sooner,
# and the keys held while paused are left out.
cat > "$work/plain.script" <<'S'
0-3: z
4-200: z up
261-600: z x down
601-: c
S

state() {  # the digest without its frame number
  (cd "$work" && "$sim" --seed 8 --frames "$1" --script "$2" "${@:3}" 2>/dev/null) | tail -1 |
    sed 's/^frame=[0-9]* //'
}
expected=$(state 700 "$work/plain.script" --no-draw)
got=$(state 799 "$paused" --no-draw)
if [[ -n "$expected" && "$got" == "$expected" ]]; then
  echo "ok: $got"
else
  echo "FAILED: paused and resumed: $got"
  echo "        never paused:      $expected"
  exit 1
fi
