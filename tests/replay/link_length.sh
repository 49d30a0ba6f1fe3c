#!/usr/bin/env bash
# How long the link of a 3-minute run (10,800 frames) gets: random play and
# jittery human-like play (jittery_script.py), seeds 1 to 3, recorded by the
# native simulator. Not a test: a measurement for docs/web.md.
#   tests/replay/link_length.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
sim="$(cd "${1:-$root/build}" && pwd)/quillorb-sim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
mkdir "$work/save"
cd "$work"
link() {  # the link's length for a replay: an origin of 30 characters, then #replay=
  printf '%s: %d bytes, a link of %d characters\n' "$1" "$(stat -c %s "$2")" \
    "$(( 30 + 8 + $(base64 -w0 "$2" | tr -d '=' | wc -c) ))"
}
for seed in 1 2 3; do
  "$sim" --seed $seed --frames 10800 --random-input --no-draw --record random$seed.qrp >/dev/null
  python3 "$root/tests/replay/jittery_script.py" 10800 $seed >jittery$seed.script
  "$sim" --seed $seed --frames 10800 --script jittery$seed.script --no-draw --record jittery$seed.qrp >/dev/null
  link "random play, seed $seed" random$seed.qrp
  link "jittery play, seed $seed" jittery$seed.qrp
done
