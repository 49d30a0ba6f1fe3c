#!/usr/bin/env bash
# Takes the screenshots of the README and the AppStream metadata from the
# real game, run under an Xvfb of its own as a player runs it, and prints the
# class the window gives X (WM_CLASS), which the desktop entry's
# StartupWMClass must match. Needs Xvfb, xdotool, xprop and ImageMagick.
#   tools/take_screenshots.sh [GAME] [OUTDIR]
# GAME defaults to build/plain/quillorb, OUTDIR to dist/screenshots. Writes
# title.png (the title screen) and stage.png (the dragon firing into a wave),
# 800 x 600 each. The pictures depend on timing, so they differ a little from
# run to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build/plain/quillorb}")
out=$(realpath -m "${2:-$root/dist/screenshots}")
work=$(mktemp -d)
xpid=
gpid=
cleanup() {
  [[ -n "$gpid" ]] && kill -9 "$gpid" 2>/dev/null
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "take_screenshots: $*" >&2; exit 1; }
source "$root/tests/support/xvfb.sh"
need_tools "screenshots need a real X server" Xvfb xdotool xprop import
[[ -x "$game" ]] || fail "no game at $game (build it first)"

start_xvfb 800x600x24
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
# A level of its own, so the shots show level 1 whatever was played here.
mkdir -p "$work/game/save"
ln -s "$root/res" "$work/game/res"
(cd "$work/game" && exec "$game" 2>"$work/game.err") &
gpid=$!
wid=
for _ in $(seq 150); do
  wid=$(xdotool search --name '^Quillorb Ver' 2>/dev/null | head -1 || true)
  [[ -n "$wid" ]] && break
  kill -0 "$gpid" 2>/dev/null || fail "the game ended: $(tail -3 "$work/game.err")"
  sleep 0.1
done
[[ -n "$wid" ]] || fail "no game window"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
echo "window class: $(xprop -id "$wid" WM_CLASS)"

mkdir -p "$out"
sleep 2
import -window "$wid" "$out/title.png"
xdotool keydown z; sleep 0.2; xdotool keyup z  # the stage starts
# Fire into the first wave, with a power volley, before the enemies close in.
xdotool keydown z
sleep 1.5
xdotool keydown x; sleep 0.6
import -window "$wid" "$out/stage.png"
xdotool keyup x; xdotool keyup z
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
for _ in $(seq 50); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
gpid=
echo "wrote $out/title.png and $out/stage.png"
