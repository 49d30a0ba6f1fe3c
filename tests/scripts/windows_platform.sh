#!/usr/bin/env bash
# The platform's calls into Windows (src/kit/platform/*_windows.cpp) pass the
# same tests as the POSIX ones (tests/kit/platform): the Windows build of
# those tests, build/windows/quillorb-platform-tests.exe, run under wine.
# Skips (status 77) where it is not built (scripts/windows) or wine cannot run.
set -u
[[ "${2:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
root=$(pwd)
exe=$root/build/windows/quillorb-platform-tests.exe
[[ -f "$exe" ]] || { echo "SKIP: no $exe (scripts/windows builds it)"; exit 77; }
source "$root/tests/support/wine_env.sh"
[[ $wine_ok == 1 ]] || exit 77
wine "$exe" --gtest_color=no 2>&1 | tr -d '\r' | grep -vE '^\[ *(RUN|OK) *\]'
exit "${PIPESTATUS[0]}"
