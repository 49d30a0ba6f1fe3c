#!/usr/bin/env bash
# The Windows simulator (build/windows/quillorb-sim.exe, run by wine) plays the
# same game as the native one: every scenario in tests/scenarios gives its
# recorded digests, and a 3000-frame scripted run ends on exactly the native
# simulator's last line, with the same messages on the way. Skips (status 77)
# where the Windows build is missing (scripts/windows makes it) or wine
# cannot run.
set -u
[[ "${2:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
native="$(cd "$2" 2>/dev/null && pwd)/quillorb-sim"
root=$(pwd)
exe=$root/build/windows/quillorb-sim.exe
[[ -x "$native" ]] || { echo "no simulator at $native"; exit 1; }
[[ -f "$exe" ]] || { echo "SKIP: no $exe (scripts/windows builds it)"; exit 77; }
source "$root/tests/support/wine_env.sh"
[[ $wine_ok == 1 ]] || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# scenarios.sh runs DIR/quillorb-sim: here that is wine with the Windows
# build, its line ends made Unix ones.
mkdir "$work/bin"
cat > "$work/bin/quillorb-sim" <<SCRIPT
#!/usr/bin/env bash
set -o pipefail
wine "$exe" "\$@" 2> >(tr -d '\r' >&2) | tr -d '\r'
SCRIPT
chmod +x "$work/bin/quillorb-sim"
bash "$root/tests/scripts/scenarios.sh" - "$work/bin" || { echo "FAILED: the Windows build's scenario digests differ"; exit 1; }

# A long scripted run through the title, the stage and the boss.
ln -s "$root/res" "$work/res"
mkdir "$work/save"
args=(--seed 3 --frames 3000 --script "$root/tests/gfx/golden/beam.script" --no-draw)
want=$(cd "$work" && "$native" "${args[@]}" 2>"$work/native.err" | tail -1)
got=$(cd "$work" && "$work/bin/quillorb-sim" "${args[@]}" 2>"$work/wine.err" | tail -1)
if [[ "$got" != "$want" ]]; then
  echo "FAILED: the 3000-frame run ends differently"
  echo "  native: $want"
  echo "  wine:   $got"
  exit 1
fi
echo "ok 3000 frames: $got"
# Wine here has no MIDI device, which the Windows build says once (the native
# one plays through FluidSynth); everything else is the same.
grep -v '^quillorb: no MIDI device to play the music' "$work/wine.err" > "$work/wine-game.err"
if ! diff -u "$work/native.err" "$work/wine-game.err"; then
  echo "FAILED: the 3000-frame run's messages differ (above: - native, + wine)"
  exit 1
fi
echo "ok the same messages"
