#!/usr/bin/env bash
# Under a cap on its address space the simulator either fails its start
# (status 255, its few lines) or runs, the music silent where the font does
# not fit; it never aborts or crashes. A few caps from tools/memory_sweep.sh's
# range: below the start, about the start, the font's edge, well above.
# The sanitizers reserve more address space than any of these: skipped there.
set -u
sim=$(realpath "$2/quillorb-sim")
if ldd "$sim" | grep -q libasan; then echo "SKIP: the sanitizer build needs more address space"; exit 77; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/play" && ln -s "$(cd "$(dirname "$0")/../.." && pwd)/res" "$work/play/res"
failures=0
fail() { echo "FAIL: $*"; failures=1; }
ran=0
for mb in 56 80 96 112 176 240; do
  { (cd "$work/play" && ulimit -v $((mb * 1024)) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
       exec timeout 120 "$sim" --seed 1 --frames 240 >/dev/null 2>"$work/err"); } 2>/dev/null
  status=$?
  case $status in
    0) ran=$((ran + 1)) ;;
    255) [[ $(wc -l <"$work/err") -le 2 ]] || fail "$mb MB: a failed start said: $(head -5 "$work/err")" ;;
    *) fail "$mb MB: status $status: $(head -3 "$work/err")" ;;
  esac
done
[[ $ran -gt 0 ]] || fail "it ran under none of the caps"
[[ $failures -eq 0 ]] && echo "ok: at every cap a clean start or a clean failure ($ran ran)"
exit $failures
