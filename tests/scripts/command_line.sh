#!/usr/bin/env bash
# The game's command line: --help and --version print on standard output and
# exit 0, and an unknown option prints the usage on standard error and exits 2,
# all without a display or a res/ folder (so no window could have opened), and
# without touching a save.
set -u
game=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=1; }

# run ARGS...: status, stdout and stderr of the game run from an empty folder.
run() {
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" "$@" \
    >"$work/out" 2>"$work/err")
  status=$?
}

run --help
[[ $status -eq 0 ]] || fail "--help: status $status"
for want in "usage: quillorb" "Keys:" "Files:" "Environment:" "QUILLORB_SOUNDFONT" "Escape"; do
  grep -qF -- "$want" "$work/out" || fail "--help does not mention '$want'"
done
[[ -s "$work/err" ]] && fail "--help wrote on standard error: $(head -2 "$work/err")"

run --version
[[ $status -eq 0 ]] || fail "--version: status $status"
[[ "$(cat "$work/out")" =~ ^quillorb\ [0-9]+\.[0-9]+$ ]] || fail "--version printed '$(cat "$work/out")'"

for args in "--bogus" "-h" "--help --version" "play"; do
  # shellcheck disable=SC2086
  run $args
  [[ $status -eq 2 ]] || fail "'$args': status $status, expected 2"
  [[ -s "$work/out" ]] && fail "'$args' wrote on standard output"
  grep -q "^usage: quillorb" "$work/err" || fail "'$args' printed no usage on standard error"
done
[[ -e "$work/save" ]] && fail "a save folder was made"
[[ $failures -eq 0 ]] && echo "ok: --help, --version and unknown options"
exit $failures
