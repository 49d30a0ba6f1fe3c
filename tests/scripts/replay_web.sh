#!/usr/bin/env bash
# Replays between the native game and the browser port: a run recorded by the
# native simulator plays to the same checkpoints in the port's simulator
# (node) and in the page (tests/web/replay_test.js, dropped as a file and in a
# link), and a run played in the page, taken from its link, plays natively to
# its checkpoints. Skips (status 77) where the port is not built (scripts/web)
# or node, a browser or puppeteer-core is missing.
set -u
[[ "${2:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
sim="$(cd "$2" 2>/dev/null && pwd)/quillorb-sim"
root=$(pwd)
[[ -x "$sim" ]] || { echo "no simulator at $sim"; exit 1; }
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
[[ -f $root/build/web/quillorb-sim.js && -f $root/build/web/site/replay.js ]] ||
  { echo "SKIP: no browser port (scripts/web builds it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
mkdir "$work/save"
cd "$work" || exit 1

"$sim" --seed 3 --frames 900 --script "$root/tests/gfx/golden/beam.script" --no-draw --record native.qrp >/dev/null ||
  { echo "FAILED: no native recording"; exit 1; }
node "$root/build/web/quillorb-sim.js" --replay native.qrp --no-draw >node.out 2>node.err ||
  { echo "FAILED: the port's simulator parts from the native replay: $(cat node.err)"; exit 1; }
echo "ok the port's simulator: $(grep -c ' same: ' node.out) checkpoint(s) the same as the native recording"

node "$root/tests/web/replay_test.js" "$root/build/web/site" "$work" native.qrp
status=$?
[[ $status -eq 0 ]] || exit $status
for page in "$work"/*-page.qrp; do
  [[ -f "$page" ]] || { echo "FAILED: no replay came from the page"; exit 1; }
  "$sim" --replay "$page" --no-draw >page.out 2>page.err ||
    { echo "FAILED: $(basename "$page") parts natively: $(cat page.err)"; exit 1; }
  echo "ok $(basename "$page"), recorded in the page, plays natively: $(grep -c ' same: ' page.out) checkpoint(s) the same"
done
