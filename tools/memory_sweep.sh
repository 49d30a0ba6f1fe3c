#!/usr/bin/env bash
# The simulator and the game (dummy video and audio) under an address-space
# cap (ulimit -v), from FROM to TO megabytes in steps of STEP: each either
# fails its start cleanly (status 255 with one line) or runs; a crash (134,
# 139) is what this is for. Prints one table row per cap.
#   tools/memory_sweep.sh [BUILD_DIR] [FROM] [TO] [STEP]
set -u
build=$(realpath "${1:-build/plain}")
from=${2:-48} to=${3:-256} step=${4:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of its own, so no run touches the repository's save.
mkdir -p "$work/play" && ln -s "$root/res" "$work/play/res"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

# cell NAME STATUS ERRFILE: "run" ("run,silent" when the sound font did not
# fit), or the status and how many lines it printed ("255/2l").
cell() {
  local status=$2 lines
  lines=$(wc -l <"$3")
  case $status in
    0|124) if grep -q "sound font .* could not be loaded" "$3"; then echo "run,silent"; else echo "run"; fi ;;
    *) echo "$status/${lines}l" ;;
  esac
}

printf '%-6s %-12s %-12s\n' "MB" "sim" "game"
for ((mb = from; mb <= to; mb += step)); do
  kb=$((mb * 1024))
  # (in braces, so the shell's own word on a crash stays out of the table)
  { (cd "$work/play" && ulimit -v "$kb" && exec timeout 60 "$build/quillorb-sim" --seed 1 --frames 240 \
     >/dev/null 2>"$work/sim.err"); } 2>/dev/null
  sim=$(cell sim $? "$work/sim.err")
  # The game runs until stopped: 3 s of play counts as running.
  { (cd "$work/play" && ulimit -v "$kb" && exec timeout 3 "$build/quillorb" \
     >/dev/null 2>"$work/game.err"); } 2>/dev/null
  game=$(cell game $? "$work/game.err")
  printf '%-6s %-12s %-12s\n' "$mb" "$sim" "$game"
  for who in sim game; do
    [[ -s "$work/$who.err" ]] && sed "s/^/    $who: /" "$work/$who.err" | head -3 >>"$work/notes"
  done
done
[[ -s "$work/notes" ]] && { echo; echo "first lines of standard error:"; sort -u "$work/notes" | head -40; }
exit 0
