#!/usr/bin/env bash
# The real game started with no display at all, and no headless driver asked
# for, must give up as a kit that cannot start: the message on stderr and
# status 255, within seconds, touching no save, and the cause after the message.
set -u
game=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/save"
echo 6 > "$work/save/level.dat"
ln -s "$(pwd)/res" "$work/res"
if [[ -w /dev/dri/card0 ]]; then
  echo "skipped: this machine can show a window on its console without a display server"
  exit 77
fi
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" 2>"$work/stderr")
status=$?
failures=0
if [[ $status -ne 255 ]]; then
  echo "FAIL: exit status $status, expected 255"; failures=1
fi
if ! grep -qF '[Error!!] DXライブラリ の初期化に失敗しました！' "$work/stderr"; then
  echo "FAIL: no start-up failure message on stderr:"; cat "$work/stderr"; failures=1
fi
# Then the cause, in English, on a line of its own.
if ! grep -A1 -F '[Error!!] DXライブラリ の初期化に失敗しました！' "$work/stderr" | grep -q '^Quillorb could not start: .'; then
  echo "FAIL: no line with the cause after the message:"; cat "$work/stderr"; failures=1
fi
if [[ "$(cat "$work/save/level.dat")" != 6 ]]; then
  echo "FAIL: the save was touched"; failures=1
fi
[[ $failures -eq 0 ]] && echo "ok: status 255 and the message without a display"
exit $failures
