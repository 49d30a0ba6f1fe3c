#!/usr/bin/env bash
# The Windows game from its zip (build/windows/Quillorb-*-win64.zip) under
# wine on an Xvfb with openbox, as a player would run it: the title drawn as
# the native game draws it, Z starting the stage, Escape quitting with the
# level saved, a music list without the stage song raising the "Error!!"
# box the game survives, and a start without its data failing with an
# "Error!!" box and status -1. Screenshots of the title and the stage are left
# in build/windows/screens/. Skips (status 77) where the zip is missing
# (scripts/windows makes it), wine cannot run or the X tools are missing.
set -u
[[ "${2:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
native_sim="$(cd "$2" 2>/dev/null && pwd)/quillorb-sim"
root=$(pwd)
[[ -x "$native_sim" ]] || { echo "no simulator at $native_sim"; exit 1; }
zip=$(ls "$root"/build/windows/Quillorb-*-win64.zip 2>/dev/null | head -1)
[[ -f "$zip" ]] || { echo "SKIP: no build/windows/Quillorb-*-win64.zip (scripts/windows builds it)"; exit 77; }
source "$root/tests/support/xvfb.sh"
need_tools "the Windows checks need a real X server" Xvfb openbox xdotool xwininfo import /usr/bin/convert unzip python3

xvfb_scratch
wmpid=
more_cleanup() {
  [[ -n "$wmpid" ]] && kill "$wmpid" 2>/dev/null
  wineserver -k 2>/dev/null
}

start_xvfb 1024x768x24
# wine hands the environment on: the game picks SDL's windows video driver
# and direct3d renderer itself, and plays its sound into nothing.
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
export SDL_AUDIODRIVER=dummy
source "$root/tests/support/wine_env.sh"
[[ $wine_ok == 1 ]] || exit 77
# A prefix of its own for this display: wine's desktop belongs to one X server.
shared_prefix=$WINEPREFIX
export WINEPREFIX=$work/wine
flock "$shared_prefix.lock" cp -a "$shared_prefix" "$WINEPREFIX"
openbox >"$work/openbox.log" 2>&1 &
wmpid=$!
shots=$root/build/windows/screens
mkdir -p "$shots"

unzip -q "$zip" -d "$work"
game=$(ls -d "$work"/Quillorb-*-win64)
[[ -f $game/quillorb.exe && -d $game/res && -f $game/README.txt ]] || fail "the zip lacks quillorb.exe, res/ or README.txt"
mkdir -p "$game/save"
echo 3 > "$game/save/level.dat"

hold() {  # a key held for a few frames, as a player presses it
  xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"
}
shot() { import -window "$wid" "$1" 2>/dev/null; }
pixel() {  # colour of the window's pixel at x y, as R,G,B
  import -window "$wid" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | sed -n 's/^0,0: (\([0-9]*,[0-9]*,[0-9]*\).*/\1/p'
}
start_game() {  # from the game's own folder, as a double click starts it
  started=$(date +%s.%N)
  (cd "$game" && exec wine quillorb.exe >>"$work/game.out" 2>>"$work/game.err") &
  gpid=$!
  wid=
  for _ in $(seq 300); do
    wid=$(xdotool search --name '^Quillorb Ver0.21$' 2>/dev/null | head -1)
    [[ -n "$wid" ]] && break
    kill -0 "$gpid" 2>/dev/null || break
    sleep 0.05
  done
  [[ -n "$wid" ]] || fail "no window captioned 'Quillorb Ver0.21'"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}
wait_exit() {
  for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "the game did not end"
  wait "$gpid"
  local status=$?
  gpid=
  return $status
}
find_box() {  # the id of a window captioned "Error!!", waiting up to 5 s
  local box=
  for _ in $(seq 50); do
    box=$(xwininfo -root -tree | awk '/"Error!!"/ {print $1; exit}')
    [[ -n "$box" ]] && break
    sleep 0.1
  done
  echo "$box"
}
close_box() {  # Return on the box, looked up afresh each time until it is gone
  local box=$1
  sleep 0.3
  for _ in 1 2 3 4 5; do
    xdotool windowfocus "$box" 2>/dev/null
    xdotool key --window "$box" Return 2>/dev/null
    for _ in $(seq 20); do
      xwininfo -root -tree | grep -q '"Error!!"' || return 0
      sleep 0.1
    done
    box=$(find_box)
  done
  fail "the message box did not close"
}

# The native frames of the same start (the same level), one of which the
# screenshot must match within the browser check's tolerance. The nearest is
# found by a strip of the scrolling hills: among every 4th frame of the first
# twenty seconds, then among the frames around it. Drawn before the game
# starts, so that the game's screenshot falls among them however slow the machine.
mkdir -p "$work/native/save"
ln -s "$root/res" "$work/native/res"
echo 3 > "$work/native/save/level.dat"
draw_native() {  # draw_native NAME FRAME...: the native frames, and a strip of the hills of each
  local dir=$work/native/$1
  shift
  local frames=("$@")
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$work/native" && "$native_sim" --seed 1 --frames $((frames[-1] + 1)) --snapshot "$(IFS=,; echo "${frames[*]}")" \
     --snapshot-dir "$dir" >/dev/null 2>&1) || fail "the native simulator could not draw the title frames"
  /usr/bin/convert $(ls "$dir"/*.png | sort) -crop 800x40+0+400 +repage -append -depth 8 "$dir.strips.ppm"
  printf '%s\n' "${frames[@]}" > "$dir.list"
}
nearest() {  # nearest NAME: which of those frames is nearest the screenshot
  local k
  k=$(python3 "$root/tests/support/pictures_match.py" --nearest "$work/title.ppm" "$work/native/$1.strips.ppm" \
        "$(wc -l < "$work/native/$1.list")" 400 40)
  sed -n "$((k + 1))p" "$work/native/$1.list"
}
draw_native coarse $(seq 4 4 1200)

# 1. The title, as the native game draws it at the same frame.
start_game
geometry=$(xwininfo -id "$wid")
grep -q 'Width: 800' <<<"$geometry" && grep -q 'Height: 600' <<<"$geometry" ||
  fail "the client area is not 800 x 600: $geometry"
# "Press 'Z'!!" drawn: the title is up.
for _ in $(seq 200); do
  IFS=, read -r r g b <<<"$(pixel 330 448)"
  [[ ${r:-0} -ge 200 && ${g:-0} -ge 200 && ${b:-0} -ge 200 ]] && break
  sleep 0.02
done
title_after=$(awk -v now="$(date +%s.%N)" -v then="$started" 'BEGIN { printf "%.2f", now - then }')
# A screenshot can catch the window between two frames (the top of one, the
# bottom of the next): up to three are taken.
for attempt in 1 2 3; do
  sleep 0.3
  shot "$shots/title.png"
  /usr/bin/convert "$shots/title.png" -depth 8 "$work/title.ppm"
  coarse=$(nearest coarse)
  draw_native fine $(seq $((coarse > 4 ? coarse - 4 : 1)) $((coarse + 4)))
  frame=$(nearest fine)
  /usr/bin/convert "$work/native/fine/frame-$(printf '%06d' "$frame").png" -depth 8 "$work/native.ppm"
  verdict=$(python3 "$root/tests/support/pictures_match.py" "$work/title.ppm" "$work/native.ppm") && break
  cp "$shots/title.png" "$shots/title-unmatched-$attempt.png"
  [[ $attempt == 3 ]] && fail "the title differs from the native frame $frame: $verdict"
done
echo "ok title in ${title_after} s, matching native frame $frame: $verdict"

# 2. Z starts the stage; Escape saves the level and ends with status 0.
title_pixel=$(pixel 400 568)
for attempt in 1 2 3; do
  hold z
  sleep 1
  stage_pixel=$(pixel 400 568)
  [[ "$title_pixel" != "$stage_pixel" ]] && break
done
[[ "$title_pixel" != "$stage_pixel" ]] || fail "the stage did not start (gauge pixel $stage_pixel)"
sleep 1
shot "$shots/stage.png"
hold Escape
wait_exit || fail "Escape ended the game with status $?"
[[ "$(tr -d '\r' < "$game/save/level.dat")" == "3" ]] || fail "level not saved: $(cat "$game/save/level.dat")"
echo "ok Z started the stage, Escape saved level 3 beside the game with status 0"

# 3. A music list without the stage song: the "Error!!" box, then the game runs on.
cp "$game/res/bgm/list.ini" "$work/list.ini"
printf '2\tboss01\r\n' > "$game/res/bgm/list.ini"
start_game
sleep 0.5
box=
for attempt in 1 2 3; do
  hold z
  box=$(find_box)
  [[ -n "$box" ]] && break
done
[[ -n "$box" ]] || fail "no 'Error!!' message box appeared"
close_box "$box"
sleep 1
kill -0 "$gpid" 2>/dev/null || fail "the game ended after the message box"
xdotool windowfocus "$wid" 2>/dev/null
hold Escape
wait_exit || fail "Escape after the error ended the game with status $?"
cp "$work/list.ini" "$game/res/bgm/list.ini"
echo "ok missing stage song reported in an 'Error!!' box; the game ran on and quit with status 0"

# 4. Closing the window (Alt+F4, which the window manager and Windows both
#    take as the close button): an orderly shutdown that saves the level.
echo 5 > "$game/save/level.dat"
touch -d '2000-01-01' "$game/save/level.dat"
start_game
sleep 0.5
xdotool windowfocus "$wid" 2>/dev/null
xdotool key alt+F4
wait_exit || fail "closing the window ended the game with status $?"
[[ "$(tr -d '\r' < "$game/save/level.dat")" == "5" && $(stat -c %Y "$game/save/level.dat") -gt 1000000000 ]] ||
  fail "closing the window did not save the level"
echo "ok closing the window saved the level with status 0"

# 5. No data beside the game: an "Error!!" box, and status -1 (255 to the shell).
mv "$game/res" "$work/res-away"
(cd "$game" && exec wine quillorb.exe >>"$work/game.out" 2>>"$work/game.err") &
gpid=$!
box=$(find_box)
[[ -n "$box" ]] || fail "no 'Error!!' box for the missing data"
close_box "$box"
wait_exit
status=$?
[[ $status -eq 255 ]] || fail "a failed start ended with status $status, not -1"
mv "$work/res-away" "$game/res"
echo "ok a start without its data showed an 'Error!!' box and ended with status -1"
echo "5 passed, 0 failed"
