#!/usr/bin/env bash
# The browser port's simulator (build/web/quillorb-sim.js, run by node) plays
# the same game as the native one: every scenario in tests/scenarios gives its
# recorded digests, and a 3000-frame scripted run ends on exactly the native
# simulator's last line. Skips (status 77) where the browser port is not
# built (scripts/web) or node is missing.
set -u
# The port does not depend on the native build: the sanitizer suite leaves it
# to the plain one.
[[ "${2:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
native="$(cd "$2" 2>/dev/null && pwd)/quillorb-sim"
root=$(pwd)
web=$root/build/web/quillorb-sim.js
[[ -x "$native" ]] || { echo "no simulator at $native"; exit 1; }
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
[[ -f "$web" ]] || { echo "SKIP: no $web (scripts/web builds it)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# scenarios.sh runs DIR/quillorb-sim: here that is node with the port.
mkdir "$work/bin"
printf '#!/bin/sh\nexec node "%s" "$@"\n' "$web" > "$work/bin/quillorb-sim"
chmod +x "$work/bin/quillorb-sim"
bash "$root/tests/scripts/scenarios.sh" - "$work/bin" || { echo "FAILED: the port's scenario digests differ"; exit 1; }

# A long scripted run through the title, the stage and the boss.
ln -s "$root/res" "$work/res"
mkdir "$work/save"
args=(--seed 3 --frames 3000 --script "$root/tests/gfx/golden/beam.script" --no-draw)
want=$(cd "$work" && "$native" "${args[@]}" 2>"$work/native.err" | tail -1)
got=$(cd "$work" && node "$web" "${args[@]}" 2>"$work/node.err" | tail -1)
if [[ "$got" != "$want" ]]; then
  echo "FAILED: the 3000-frame run ends differently"
  echo "  native: $want"
  echo "  node:   $got"
  exit 1
fi
echo "ok 3000 frames: $got"
# What the game says on the way (a song missing from its list, say) is the same too.
if ! diff -u "$work/native.err" "$work/node.err"; then
  echo "FAILED: the 3000-frame run's messages differ (above: - native, + node)"
  exit 1
fi
echo "ok the same messages"
