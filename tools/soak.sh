#!/usr/bin/env bash
# Soak run: the sanitizer build's simulator plays FRAMES frames of seeded
# random input across deaths and boss kills, and this reports the frames run,
# the deaths, the kills, the memory high-water mark and every sanitizer report.
#
# Usage: tools/soak.sh [FRAMES] [SEED] [BUILD_DIR] [-- extra quillorb-sim options]
#        defaults: 1000000 frames, seed 1, build/sanitize
#
# Random play hardly ever kills a boss at level 0 (it deals a few hundred of
# its 4000 points per life), so the frames are shared between runs from three
# saved levels (SOAK_LEVELS): 0, the ordinary game; 190, where every health and
# every hit is held at the 32-bit limit and any hit is fatal, so bosses fall;
# and 2147483640, where the kills run the level into its largest value. Every
# run of the stage starts at stage frame 2000 (--stage-from), so the boss comes
# every 700 frames; every 100th frame is drawn. Exit status 0 only when every
# run finished without a sanitizer report.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
frames=${1:-1000000}
seed=${2:-1}
build=$(realpath "${3:-$root/build/sanitize}")
shift $(( $# < 3 ? $# : 3 ))
[[ "${1:-}" == "--" ]] && shift
read -r -a levels <<< "${SOAK_LEVELS:-0 190 2147483640}"
sim="$build/quillorb-sim"
[[ -x "$sim" ]] || { echo "soak: no simulator at $sim (cmake --build $build --target quillorb-sim)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
mkdir "$work/save"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
# Reports are counted; the sanitizers go on where they can.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=0:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"

total_frames=0 total_deaths=0 total_kills=0 total_reports=0 failed=0 peak_rss=0
started=$(date +%s%N)
for i in "${!levels[@]}"; do
  level=${levels[$i]}
  share=$(( frames / ${#levels[@]} ))
  (( i == ${#levels[@]} - 1 )) && share=$(( frames - share * (${#levels[@]} - 1) ))
  echo "$level" > "$work/save/level.dat"
  (cd "$work" && "$sim" --seed $(( seed + i )) --frames "$share" --random-input --stage-from 2000 \
     --draw-every 100 "$@" >"$work/out" 2>"$work/err")
  status=$?
  reports=$(grep -cE '^==[0-9]+==ERROR: |runtime error: ' "$work/err")
  line=$(grep '^soak:' "$work/out" | tail -1)
  echo "from level $level: ${line:-soak: no report line (the run ended early)} sanitizer-reports=$reports status=$status"
  field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<< "$line"; }
  total_frames=$(( total_frames + $(field frames || true) + 0 ))
  total_deaths=$(( total_deaths + $(field deaths) + 0 ))
  total_kills=$(( total_kills + $(field kills) + 0 ))
  rss=$(field max-rss-mb); rss=${rss%.*}
  (( ${rss:-0} > peak_rss )) && peak_rss=${rss:-0}
  total_reports=$(( total_reports + reports ))
  if [[ $reports -gt 0 || $status -ne 0 || -z "$line" ]]; then
    failed=1
    echo "--- simulator stderr (last 60 lines) ---"
    tail -60 "$work/err"
  fi
done
ms=$(( ($(date +%s%N) - started) / 1000000 ))
printf 'soak total: frames=%d deaths=%d kills=%d sanitizer-reports=%d max-rss-mb=%d seconds=%d.%03d\n' \
  "$total_frames" "$total_deaths" "$total_kills" "$total_reports" "$peak_rss" $((ms / 1000)) $((ms % 1000))
exit $failed
