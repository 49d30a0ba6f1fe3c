#!/usr/bin/env bash
# Replays of the real game under a real X server: a run played with xdotool is
# recorded into replays/ beside the save, the simulator plays it again to the
# same checkpoints, the game shows it again in its window (the watcher's own
# keys kept out of it) without touching the save, and broken replays are told
# and refused. A replays folder that cannot be written costs only the replay;
# the oldest beyond the last 20 are removed. Skips (status 77) where Xvfb or
# the X tools are missing. With QUILLORB_SHOTS=DIR it leaves a picture of the
# watched run there.
set -u
game=$1
sim="$(cd "$2" 2>/dev/null && pwd)/quillorb-sim"
root=$(pwd)
source "$root/tests/support/xvfb.sh"
need_tools "replay checks need a real X server" Xvfb xdotool xwininfo import
# The sanitizer build's leak check under X is e2e_xvfb.sh's; one build is enough here.
[[ "$2" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }

xvfb_scratch

start_xvfb 1024x768x24
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER

hold() {  # keys held together for a while: hold SECONDS KEY...
  local seconds=$1 key
  shift
  for key in "$@"; do xdotool keydown "$key"; done
  sleep "$seconds"
  for key in "$@"; do xdotool keyup "$key"; done
}
start_game() {  # start_game ARGS...: the game in $work/game, its window in $wid
  xvfb_alive || fail "our Xvfb on $DISPLAY is gone"
  : >"$work/game.err"
  (cd "$work/game" && exec "$game" "$@" >>"$work/game.err" 2>&1) &
  gpid=$!
  wid=
  for _ in $(seq 150); do
    wid=$(xdotool search --name '^Quillorb Ver0.21$' 2>/dev/null | head -1)
    [[ -n "$wid" ]] && break
    kill -0 "$gpid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -n "$wid" ]] || fail "no window captioned 'Quillorb Ver0.21'"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.5
}
wait_exit() {  # wait_exit SECONDS
  for _ in $(seq $(($1 * 10))); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "the game did not end"
  wait "$gpid"
  local status=$?
  gpid=
  return $status
}
# A short run of play: the stage started, flying and firing, a pause of the
# player's own, then Escape.
play() {
  hold 0.3 space
  hold 2 z Right
  hold 1.5 z x Up
  hold 0.2 p
  sleep 0.5
  hold 0.2 p
  hold 2 z c Down Left
  hold 2.5 z
  hold 0.2 Escape
}

mkdir -p "$work/game/save"
ln -s "$root/res" "$work/game/res"
echo 2 > "$work/game/save/level.dat"
passed=0

# 1. Recorded, and the simulator plays it to the same checkpoints.
mkdir "$work/game/replays"
for n in $(seq -w 1 25); do echo old > "$work/game/replays/20000101-0000$n.qrp"; done
echo "a player's own copy" > "$work/game/replays/best run.qrp"
start_game
play
wait_exit 20 || fail "the recorded run ended with status $?"
mapfile -t kept < <(ls "$work/game/replays" | grep -v '^best run')
[[ ${#kept[@]} -eq 20 ]] || fail "the replays folder keeps ${#kept[@]} recorded files, not 20: ${kept[*]}"
replay=$work/game/replays/${kept[19]}
[[ "${kept[0]}" == 20000101-000007.qrp && "$replay" != *20000101* ]] ||
  fail "not the newest 20 kept: ${kept[*]}"
[[ -f "$work/game/replays/best run.qrp" ]] || fail "a player's own file in the replays folder was removed"
(cd "$work/game" && "$sim" --replay "$replay" --no-draw >"$work/sim.out" 2>"$work/sim.err") ||
  fail "the simulator parts from the recorded run: $(cat "$work/sim.err") $(grep DIFFERS "$work/sim.out" | head -2)"
checkpoints=$(grep -c '^checkpoint .* same' "$work/sim.out")
[[ $checkpoints -ge 1 ]] || fail "no checkpoint checked"
[[ "$(cat "$work/game/save/level.dat")" == 2 ]] || fail "the played run did not keep its level"
echo "ok a played run recorded ($(stat -c %s "$replay") bytes, $(grep '^frame=' "$work/sim.out" | sed 's/ .*//')), the newest 20 kept, a player's own file left; the simulator: $checkpoints checkpoint(s) the same"
passed=$((passed + 1))

# 1b. The same recording in the browser port, where it is built: its
#     simulator (node) and the page (tests/web/replay_test.js) reach the same
#     checkpoints.
web=$root/build/web
if command -v node >/dev/null && [[ -f $web/quillorb-sim.js && -f $web/site/replay.js ]]; then
  (cd "$work/game" && node "$web/quillorb-sim.js" --replay "$replay" --no-draw >"$work/node.out" 2>"$work/node.err") ||
    fail "the port's simulator parts from the game's recording: $(cat "$work/node.err")"
  echo "ok the port's simulator: $(grep -c ' same: ' "$work/node.out") checkpoint(s) the same"
  node "$root/tests/web/replay_test.js" "$web/site" "$work" "$replay" --native-only >"$work/page.out" 2>&1
  case $? in
    0) echo "ok the page: $(grep -c '^ok' "$work/page.out") check(s) passed: $(grep '^ok' "$work/page.out" | head -1)" ;;
    77) echo "SKIP the page: $(tail -1 "$work/page.out")" ;;
    *) cat "$work/page.out"; fail "the page parts from the game's recording" ;;
  esac
else
  echo "SKIP the browser port: not built (scripts/web)"
fi
passed=$((passed + 1))

# 2. Watched in the window: the watcher's keys (P, a held Z, a click) never
#    reach the run, it ends by itself, and the save is not written.
touch -d '2000-01-01' "$work/game/save/level.dat"
start_game --replay last
sleep 2.5
hold 0.2 p
sleep 0.8
[[ -n "${QUILLORB_SHOTS:-}" ]] && import -window "$wid" "$QUILLORB_SHOTS/replay_watched_native.png" 2>/dev/null
hold 0.2 p
hold 0.5 z
xdotool mousemove --window "$wid" 400 300 click 1
wait_exit 40 || fail "watching ended with status $?"
grep -q 'parts from' "$work/game.err" && fail "the watched run parted from its recording"
[[ $(stat -c %Y "$work/game/save/level.dat") -lt 1000000000 ]] || fail "watching wrote the save"
echo "ok watched in the window to its end, paused and pressed at, the same run; the save untouched"
passed=$((passed + 1))

# 3. Broken replays: one line, status 2, no window, the save untouched.
python3 - "$replay" "$work" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
out = sys.argv[2]
open(out + '/cut.qrp', 'wb').write(data[:len(data) // 2])
open(out + '/foreign.qrp', 'wb').write(data[:4] + bytes([7]) + data[5:])
flipped = bytearray(data); flipped[len(data) // 2] ^= 0x20
open(out + '/flipped.qrp', 'wb').write(bytes(flipped))
open(out + '/empty.qrp', 'wb').write(b'')
open(out + '/noise.qrp', 'wb').write(bytes(range(256)) * 4)
EOF
for broken in cut foreign flipped empty noise; do
  (cd "$work/game" && timeout 20 "$game" --replay "$work/$broken.qrp" >"$work/out" 2>"$work/err")
  status=$?
  [[ $status -eq 2 && $(wc -l <"$work/err") -eq 1 ]] && grep -q '^quillorb: cannot play the replay' "$work/err" ||
    fail "$broken replay: status $status, said: $(cat "$work/err")"
  echo "  $broken: $(sed 's/.*: //' "$work/err")"
done
[[ $(stat -c %Y "$work/game/save/level.dat") -lt 1000000000 ]] || fail "a broken replay wrote the save"
echo "ok cut, foreign, flipped, empty and noise replays refused in one line with status 2"
passed=$((passed + 1))

# 4. Tampered with but whole (its passes changed, its checkpoints kept): it
#    plays, and says when it parts.
(cd "$work/game" && "$sim" --replay "$replay" --no-draw --record "$work/twin.txt" >/dev/null) ||
  fail "no readable twin"
# The shot never fired once the stage runs: no run of this game stays the same.
awk -F: '/^[0-9]/ && $1 + 0 >= 60 { gsub(/ z( |$)/, " ") } { print }' "$work/twin.txt" |
  awk -F: '!/^[0-9]/ || $2 ~ /[a-z0-9]/' >"$work/tampered.txt"
(cd "$work/game" && "$sim" --replay "$work/tampered.txt" --no-draw >/dev/null 2>"$work/err")
[[ $? -eq 1 ]] && grep -q 'parts from its replay at frame' "$work/err" || fail "the simulator took a tampered replay: $(cat "$work/err")"
start_game --replay "$work/tampered.txt"
wait_exit 40 || fail "watching a tampered replay ended with status $?"
grep -q 'this replay parts from this version at [0-9]*:[0-9][0-9]' "$work/game.err" ||
  fail "no word of where the tampered replay parts"
echo "ok a tampered replay: the simulator exits 1, the game says '$(grep -o 'parts from this version at .*' "$work/game.err")'"
passed=$((passed + 1))

# 5. A replays folder that cannot be made: the run plays on and keeps its level.
rm -rf "$work/game/replays"
echo "not a folder" > "$work/game/replays"
echo 4 > "$work/game/save/level.dat"
start_game
hold 0.3 space
hold 1 z
hold 0.2 Escape
wait_exit 20 || fail "with no replays folder the game ended with status $?"
grep -q 'could not be kept as a replay' "$work/game.err" || fail "the lost replay went unsaid"
[[ "$(cat "$work/game/save/level.dat")" == 4 ]] || fail "the level was not kept"
echo "ok without a replays folder the run played on, said so once and kept its level"
passed=$((passed + 1))
echo "$passed passed, 0 failed"
