#!/usr/bin/env bash
# The real game under a real X server, ended the ways a session ends it:
# - SIGTERM while a run-time error box is open (a song missing from the music
#   list) ends it within 3 s, with status 0 and the level saved;
# - the X server killed under it: the game still shuts down in order, with
#   status 0 and the level saved, and no report of Xlib's or the sanitizer's.
# Skips (status 77) where Xvfb or the X tools are missing.
set -u
game=$(realpath "$1")
root=$(pwd)
source "$root/tests/support/xvfb.sh"
need_tools "these checks need an X server" Xvfb xdotool xwininfo

work=$(mktemp -d)
xpid=
gpid=
cleanup() {
  [[ -n "$gpid" ]] && kill -9 "$gpid" 2>/dev/null
  [[ -n "$xpid" ]] && kill -9 "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  [[ -s "$work/game.err" ]] && { echo "  the game's output:"; tail -40 "$work/game.err" | sed 's/^/    /'; }
  exit 1
}

export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
# X client libraries leave blocks the leak checker cannot trace (as in e2e_xvfb.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

mkdir -p "$work/game/save"
cp -r "$root/res" "$work/game/res"

start_game() {
  printf '4\nfrom an earlier run\n' >"$work/game/save/level.dat"
  : >"$work/game.err"
  (cd "$work/game" && exec "$game" >"$work/game.err" 2>&1) &
  gpid=$!
  wid=
  for _ in $(seq 600); do
    wid=$(xdotool search --name '^Quillorb Ver0.21$' 2>/dev/null | head -1)
    [[ -n "$wid" ]] && break
    kill -0 "$gpid" 2>/dev/null || fail "the game ended before its window came"
    sleep 0.1
  done
  [[ -n "$wid" ]] || fail "no game window"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
}
box_open() { xwininfo -root -tree | awk '/"Error!!"/ {print $1; exit}'; }

# Waits up to $1 tenths of a second for the game to end; sets status.
wait_for_end() {
  local tenths=$1
  for _ in $(seq "$tenths"); do
    kill -0 "$gpid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$gpid" 2>/dev/null; then
    return 1
  fi
  wait "$gpid"
  status=$?
  gpid=
  return 0
}

expect_saved() {
  [[ $status -eq 0 ]] || fail "$1: exit status $status, expected 0"
  [[ "$(cat "$work/game/save/level.dat")" == 4 ]] || fail "$1: the level was not saved as a quit saves it"
  ! grep -q 'XIO\|ERROR: AddressSanitizer\|runtime error' "$work/game.err" || fail "$1: a report on the way out"
}

# 1. SIGTERM with the error box open.
start_xvfb 1024x768x24
printf '2\tboss01\r\n' >"$work/game/res/bgm/list.ini"
start_game
box=
for _ in $(seq 100); do
  # Any key starts the stage; its music, missing from the list, opens the box.
  xdotool keydown space; sleep 0.2; xdotool keyup space
  box=$(box_open)
  [[ -n "$box" ]] && break
  sleep 0.1
done
[[ -n "$box" ]] || fail "no error box for the missing song"
kill -TERM "$gpid"
wait_for_end 30 || fail "still running 3 s after SIGTERM with the error box open"
expect_saved "SIGTERM with the box open"
sleep 0.3
[[ -z "$(box_open)" ]] || fail "the error box outlived the game"
echo "ok: SIGTERM with the error box open ends the game and keeps the level"
kill -9 "$xpid"; xpid=
cp "$root/res/bgm/list.ini" "$work/game/res/bgm/list.ini"

# 2. The X server killed under the running game, a few times over.
for run in 1 2 3; do
  start_xvfb 1024x768x24
  start_game
  sleep 1
  kill -9 "$xpid"; xpid=
  wait_for_end 100 || fail "run $run: still running 10 s after the X server went"
  expect_saved "run $run: the X server killed"
done
echo "ok: the X server killed under the game, 3 runs of 3: orderly shutdown, level saved"
