#!/usr/bin/env bash
# The real game under a real X server with a window manager, as a player sees
# it: P freezes the stage under its label and P again goes on; Alt+Enter and
# F11 fill the screen, letterboxed, and give the window back. Skips (status 77)
# where Xvfb, openbox or the X tools are missing.
set -u
game=$1
root=$(pwd)
source "$root/tests/support/xvfb.sh"
need_tools "these checks need an X server with a window manager" Xvfb openbox xdotool xwininfo xprop import compare /usr/bin/convert

work=$(mktemp -d)
xpid=
wmpid=
gpid=
cleanup() {
  [[ -n "$gpid" ]] && kill -9 "$gpid" 2>/dev/null
  [[ -n "$wmpid" ]] && kill "$wmpid" 2>/dev/null
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  [[ -s "$work/game.err" ]] && { echo "  the game's output:"; tail -40 "$work/game.err" | sed 's/^/    /'; }
  exit 1
}

# A wide screen, so that fullscreen shows the picture's bars.
start_xvfb 1280x720x24
export SDL_AUDIODRIVER=dummy
export QUILLORB_LOG=1  # so that a failed start says why
# As in e2e_xvfb.sh: X client libraries leave blocks the leak checker cannot trace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
openbox >/dev/null 2>&1 &
wmpid=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 300); do wm_up && break; sleep 0.1; done
# Without a window manager SDL cannot fill the screen, and the checks below
# would blame the game.
wm_up || fail "openbox did not start: $(kill -0 $wmpid 2>/dev/null && echo running || echo ended)"

# Presses keys and holds them until CHECK (a command) succeeds or 20 s pass, as
# a player holds a key until the game answers; on a busy machine a short tap
# can fall between two frames. Every key used here acts on its first frame only.
press_until() {
  local check=$1
  shift
  xdotool windowfocus --sync "$wid" 2>/dev/null
  for k in "$@"; do xdotool keydown "$k"; done
  local ok=1
  for _ in $(seq 100); do
    $check && { ok=0; break; }
    sleep 0.2
  done
  for k in "$@"; do xdotool keyup "$k"; done
  sleep 0.3
  return $ok
}
shot() { import -window root "$work/$1.png" 2>/dev/null; }
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1; }
size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
colour() { /usr/bin/convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }

mkdir -p "$work/game/save"
cp -r "$root/res" "$work/game/res"
(cd "$work/game" && exec "$game" >"$work/game.err" 2>&1) &
gpid=$!
# SDL may replace its first window while it sets up the renderer: take the
# window that is shown and accepts the focus (up to a minute: a busy machine is slow to show it).
wid=
for _ in $(seq 600); do
  wid=$(xdotool search --onlyvisible --name '^Quillorb Ver0.21$' 2>/dev/null | tail -1)
  [[ -n "$wid" ]] && xdotool windowfocus --sync "$wid" 2>/dev/null && break
  wid=
  sleep 0.1
done
[[ -n "$wid" ]] || fail "no game window to focus"
sleep 0.5
read -r x y < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')

# The window shows before the game has loaded everything: wait for the title.
for _ in $(seq 100); do
  shot title
  [[ $(colour title $((x + 400)) $((y + 300))) != "srgb(0,0,0)" ]] && break
  sleep 0.2
done

# 1. Pause: the picture stands still under the label, then the game goes on.
# The centre of the gauges is only composed over the picture in the stage.
in_stage() {
  shot stage
  [[ $(colour title $((x + 400)) $((y + 568))) != $(colour stage $((x + 400)) $((y + 568))) ]]
}
still() { shot a; sleep 0.5; shot b; [[ $(differing a b) == 0 ]]; }
moving() { ! still; }
press_until in_stage z || fail "the stage did not start"
sleep 1
press_until still p || fail "P did not freeze the picture"
shot paused1
sleep 1
shot paused2
[[ $(differing paused1 paused2) == 0 ]] || fail "the paused picture changed: $(differing paused1 paused2) pixels"
# The label: white letters in the middle of the window's picture.
white=$(/usr/bin/convert "$work/paused1.png" -crop "200x80+$((x + 300))+$((y + 260))" +repage \
          -fuzz 10% -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:)
(( white > 300 )) || fail "no PAUSE label over the frozen picture ($white white pixels)"
press_until moving p || fail "the game did not go on after the second P"
echo "ok P froze the stage under its label ($white white pixels) and P again let it go on"

# 2. Fullscreen and back, by Alt+Enter and by F11.
[[ $(size) == 800x600 ]] || fail "the window is $(size), not 800x600"
for keys in "alt Return" "F11"; do
  full_screen() { [[ $(size) == 1280x720 ]]; }
  windowed() { [[ $(size) == 800x600 ]]; }
  press_until full_screen $keys || fail "$keys did not fill the screen: $(size)"
  sleep 0.5
  shot full
  # 800x600 scaled to 960x720 in the middle: black bars left and right.
  [[ $(colour full 80 360) == "srgb(0,0,0)" && $(colour full 640 100) != "srgb(0,0,0)" ]] ||
    fail "$keys: the picture is not letterboxed ($(colour full 80 360), $(colour full 640 100))"
  press_until windowed $keys || fail "$keys did not give the window back: $(size)"
done
echo "ok Alt+Enter and F11 filled the 1280x720 screen letterboxed and gave the 800x600 window back"

xdotool keydown Escape
sleep 0.5
xdotool keyup Escape
for _ in $(seq 200); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gpid" 2>/dev/null && fail "Escape did not end the game"
wait "$gpid"
status=$?
gpid=
[[ $status == 0 ]] || fail "the game ended with status $status"
echo "2 passed, 0 failed"
