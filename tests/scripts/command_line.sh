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
# Output that cannot be written is no success: one line on standard error, status 1.
for option in --help --version; do
  for into in full closed; do
    if [[ $into == full ]]; then
      (cd "$work" && env -u DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" "$option" >/dev/full 2>"$work/err")
    else
      (cd "$work" && env -u DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" "$option" >&- 2>"$work/err")
    fi
    status=$?
    [[ $status -eq 1 ]] || fail "$option into a $into standard output: status $status, expected 1"
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$option into a $into standard output said: $(cat "$work/err")"
    grep -q "^quillorb: cannot write" "$work/err" || fail "$option into a $into standard output: $(cat "$work/err")"
  done
done

# An unknown argument comes back cut short, its escapes and stray bytes shown.
run "$(printf 'x%.0s' {1..100000})"
line=$(head -1 "$work/err")
[[ $status -eq 2 && ${#line} -lt 200 && $line == *"(100000 bytes)" ]] || fail "a 100 kB argument echoed as ${#line} bytes"
run $'--x\e[31m\xff'
[[ "$(head -1 "$work/err")" == 'quillorb: unknown option: --x\x1b[31m\xff' ]] || fail "echoed as: $(head -1 "$work/err" | od -c | head -2)"

[[ -e "$work/save" ]] && fail "a save folder was made"
[[ $failures -eq 0 ]] && echo "ok: --help, --version and unknown options"
exit $failures
