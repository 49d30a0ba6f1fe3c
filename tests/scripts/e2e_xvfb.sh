#!/usr/bin/env bash
# End-to-end checks of the real game under a real X server, as a player would
# run it: the window, a key starting the stage, Escape quitting and saving, and
# a music list without the stage song raising the error box the game survives.
# Skips (status 77) where Xvfb or the X tools are missing.
set -u
game=$1
root=$(pwd)
source "$root/tests/support/xvfb.sh"
need_tools "end-to-end checks need a real X server" Xvfb xdotool xwininfo import /usr/bin/convert

xvfb_scratch

start_xvfb 1024x768x24
export SDL_AUDIODRIVER=dummy
export QUILLORB_LOG=1  # so that a failed start says why
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER

# The sanitizer game keeps its leak check. It runs with every library it opens
# kept mapped until that check (tests/support/keep_loaded.cpp), so the GL
# driver's own blocks are seen to be held and a real leak is named.
preload=
asan_runtime=$(ldd "$game" 2>/dev/null | awk '/libasan/ {print $3; exit}')
if [[ -n "$asan_runtime" ]]; then
  keep_loaded="$(dirname "$game")/libquillorb_keep_loaded.so"
  [[ -f "$keep_loaded" ]] || fail "no $keep_loaded beside the sanitizer game"
  preload="$asan_runtime $keep_loaded"
fi

hold() {  # a key held for a few frames, as a player presses it
  xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"
}
pixel() {  # colour of the window's pixel at x y
  import -window "$wid" "$work/shot.png" 2>/dev/null
  /usr/bin/convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:
}
start_game() {
  xvfb_alive || fail "our Xvfb on $DISPLAY is gone"
  (cd "$work/game" && LD_PRELOAD="$preload" exec "$game" >>"$work/game.err" 2>&1) &
  gpid=$!
  # Polled rather than --sync: a search that meets a window closing as it
  # looks (SDL probes the GL driver with short-lived ones) ends with BadWindow.
  wid=
  for _ in $(seq 600); do
    wid=$(xdotool search --name '^Quillorb Ver0.21$' 2>/dev/null | head -1)
    [[ -n "$wid" ]] && break
    kill -0 "$gpid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -n "$wid" ]] || fail "no window captioned 'Quillorb Ver0.21'"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.5
}
wait_exit() {
  for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "the game did not end"
  wait "$gpid"
  local status=$?
  gpid=
  return $status
}

mkdir -p "$work/game/save"
cp -r "$root/res" "$work/game/res"
echo 3 > "$work/game/save/level.dat"

# 1. The window, the stage starting on a held key, Escape saving the level.
start_game
geometry=$(xwininfo -id "$wid")
grep -q 'Width: 800' <<<"$geometry" && grep -q 'Height: 600' <<<"$geometry" ||
  fail "the client area is not 800 x 600: $geometry"
# The centre of the gauges is only composed over the picture in the stage.
title_pixel=$(pixel 400 568)
# On a loaded machine a short press can fall before the window has the focus.
for attempt in 1 2 3; do
  hold space
  sleep 1
  stage_pixel=$(pixel 400 568)
  [[ "$title_pixel" != "$stage_pixel" ]] && break
done
[[ "$title_pixel" != "$stage_pixel" ]] || fail "the stage did not start (gauge pixel $stage_pixel)"
hold Escape
wait_exit || fail "Escape ended the game with status $?"
[[ "$(cat "$work/game/save/level.dat")" == "3" ]] || fail "level not saved: $(cat "$work/game/save/level.dat")"
echo "ok window 800x600, stage started, Escape saved level 3 with status 0"

# 2. A music list without the stage song: the error box at stage frame 30, then the game runs on.
printf '2\tboss01\r\n' > "$work/game/res/bgm/list.ini"
start_game
box=
for attempt in 1 2 3; do
  hold space
  for _ in $(seq 50); do
    box=$(xwininfo -root -tree | awk '/"Error!!"/ {print $1; exit}')
    [[ -n "$box" ]] && break 2
    sleep 0.1
  done
done
[[ -n "$box" ]] || fail "no 'Error!!' message box appeared: $(xwininfo -root -tree | grep -c Quillorb) game windows, game alive: $(kill -0 $gpid 2>/dev/null && echo yes || echo no)"
sleep 0.3
xdotool windowfocus "$box" 2>/dev/null
xdotool key --window "$box" Return
for _ in $(seq 50); do
  xwininfo -root -tree | grep -q '"Error!!"' || break
  sleep 0.1
done
xwininfo -root -tree | grep -q '"Error!!"' && fail "the message box did not close"
sleep 1
kill -0 "$gpid" 2>/dev/null || fail "the game ended after the message box"
xdotool windowfocus "$wid" 2>/dev/null
hold Escape
wait_exit || fail "Escape after the error ended the game with status $?"
echo "ok missing stage song reported in an 'Error!!' box; the game ran on and quit with status 0"

# 3. Asked to close as the desktop asks (the quit request a window's close
#    button also sends): an orderly shutdown that saves the level.
echo 5 > "$work/game/save/level.dat"
touch -d '2000-01-01' "$work/game/save/level.dat"
start_game
kill -TERM "$gpid"
wait_exit || fail "closing ended the game with status $?"
[[ "$(cat "$work/game/save/level.dat")" == "5" && $(stat -c %Y "$work/game/save/level.dat") -gt 1000000000 ]] ||
  fail "closing did not save the level"
echo "ok closing the game saved the level with status 0"
echo "3 passed, 0 failed"
