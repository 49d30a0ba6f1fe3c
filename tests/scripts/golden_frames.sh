#!/usr/bin/env bash
# Golden frames: whole pictures of the game, drawn by the simulator with SDL's
# software renderer, compared pixel for pixel with tests/gfx/golden/*.png.
#   title  frame 120 of a run without input (seed 1)
#   stage  frame 500 of the beam run: enemy shots, damage numbers, the gauges
#   boss   frame 3200 of the beam run: the boss, the power beam, items
# The beam run is tests/gfx/golden/beam.script (seed 3). Every frame is drawn,
# as the game draws them, so the layers, the status display and the text are
# in the state the game leaves them.
#
# A change of the picture must be explained with the new goldens:
#   UPDATE=1 bash tests/scripts/golden_frames.sh - build/plain
# rewrites them. Skips (status 77) without ImageMagick's compare.
set -u
sim="$(realpath "$2")/quillorb-sim"
root=$(pwd)
golden=$root/tests/gfx/golden
compare=/usr/bin/compare
[[ -x "$sim" ]] || { echo "no simulator at $sim"; exit 1; }
[[ -x "$compare" ]] || { echo "SKIP: ImageMagick's compare is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
mkdir "$work/save" "$work/frames"

run() {  # seed, frames, snapshot list, script or ""
  (cd "$work" && "$sim" --seed "$1" --frames "$2" --snapshot "$3" --snapshot-dir frames \
     ${4:+--script "$4"} >/dev/null) || { echo "FAILED: the simulator stopped with status $?"; exit 1; }
}
run 1 121 120 ""
run 3 3201 500,3200 "$golden/beam.script"

failures=0
for pair in title:000120 stage:000500 boss:003200; do
  name=${pair%%:*}
  actual=$work/frames/frame-${pair##*:}.png
  if [[ "${UPDATE:-0}" == 1 ]]; then
    cp "$actual" "$golden/$name.png"
    echo "updated $name"
    continue
  fi
  differing=$("$compare" -metric AE "$golden/$name.png" "$actual" "$work/$name-diff.png" 2>&1)
  if [[ "$differing" == 0 ]]; then
    echo "ok $name"
  else
    # Keep the picture and the difference for a person to look at.
    kept=$(mktemp -d "${TMPDIR:-/tmp}/golden-$name.XXXXXX")
    cp "$actual" "$kept/actual.png"
    cp "$work/$name-diff.png" "$kept/diff.png" 2>/dev/null
    echo "FAILED $name: $differing pixels differ; see $kept/actual.png and $kept/diff.png"
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]]
