#!/usr/bin/env bash
# A game whose level cannot be kept says so and does not end as if it had
# been: asked to end (SIGTERM, as the desktop asks), it saves; where that
# fails (a folder in level.dat's place) it says so in one line and ends with
# status 1, and where it succeeds with status 0.
set -u
game=$(realpath "$1")
root=$(pwd)
work=$(mktemp -d)
gpid=
cleanup() {
  [[ -n "$gpid" ]] && kill -9 "$gpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; [[ -s "$work/stderr" ]] && sed 's/^/    /' "$work/stderr"; exit 1; }
source "$root/tests/support/game_process.sh"
ln -s "$root/res" "$work/res"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

run() {  # the game started and asked to end once it has settled; sets status
  : > "$work/stderr"
  (cd "$work" && exec "$game" 2>"$work/stderr") &
  gpid=$!
  end_game_when_ready 1 "the game"
  status=$?
}

mkdir -p "$work/save/level.dat"
run
[[ $status -eq 1 ]] || fail "a save that failed ended with status $status, not 1"
lines=$(grep -c "^quillorb: the level could not be saved in './save/level.dat': " "$work/stderr")
[[ $lines -eq 1 ]] || fail "the failed save was told in $lines lines, not one"
echo "ok a save that failed is told in one line and ends with status 1"

rm -rf "$work/save/level.dat"
run
[[ $status -eq 0 ]] || fail "a save that landed ended with status $status, not 0"
[[ "$(cat "$work/save/level.dat")" == 0 ]] || fail "the level was not saved"
grep -q 'could not be saved' "$work/stderr" && fail "a save that landed said it failed"
echo "ok a save that landed ends with status 0"
echo "2 passed, 0 failed"
