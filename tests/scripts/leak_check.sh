#!/usr/bin/env bash
# Shows that the sanitizer build's leak check still sees leaks we cause
# through SDL: a surface made and forgotten while the kit runs is reported
# with tests/support/lsan.supp in force, and the same run freeing it is clean.
# Skips (status 77) in a build without the sanitizer.
set -u
root=$(pwd)
canary="$2/quillorb_leak_canary"
[[ -x "$canary" ]] || { echo "FAILED: no leak canary at $canary"; exit 1; }
if ! ldd "$canary" | grep -q libasan; then
  echo "SKIP: not a sanitizer build; the leak check runs in the sanitizer build"
  exit 77
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
export ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"

# SDL is built without frame pointers, so the report's stacks end inside
# libSDL2; the pixels' size (64 x 64 x 4 bytes) and the clean run below tie the
# report to the surface.
report=$("$canary" 2>&1)
status=$?
leaked=$(sed -n 's/^SUMMARY: AddressSanitizer: \([0-9]*\) byte.*/\1/p' <<<"$report")
if [[ $status -eq 0 || -z "$leaked" || "$leaked" -lt 16384 ]]; then
  echo "FAILED: a forgotten surface was not reported (status $status)"
  echo "$report" | tail -30
  exit 1
fi
echo "ok a forgotten surface is reported: $(grep -m1 '^SUMMARY' <<<"$report")"

report=$("$canary" --free 2>&1)
status=$?
if [[ $status -ne 0 ]]; then
  echo "FAILED: the kit alone reports a leak (status $status)"
  echo "$report" | tail -30
  exit 1
fi
echo "ok the same run freeing its surface reports nothing"
