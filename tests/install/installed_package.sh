#!/usr/bin/env bash
# Installs the Debian package built by scripts/package and runs the installed
# game once, headless, as a menu would start it: /usr/games/quillorb answers
# --version and --help, its manual page is in the package, and it plays and
# saves from a folder without res/. With every sound font hidden (where a
# mount namespace of our own can be had), it plays on silent and says so in
# one line. A package that was not installed before is removed afterwards.
# Needs root or password-less sudo; skips (77) without.
#   tests/install/installed_package.sh build/package/quillorb_<version>_<arch>.deb
set -u
deb=$(realpath "$1")
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
    echo "SKIP: installing the package needs root or password-less sudo"
    exit 77
  fi
  sudo=(sudo -n)
fi
work=$(mktemp -d)
gpid=
was_installed=$(dpkg-query -W -f='${Status}' quillorb 2>/dev/null)
cleanup() {
  [[ -n "$gpid" ]] && kill -9 "$gpid" 2>/dev/null
  if [[ "$was_installed" != "install ok installed" ]]; then
    "${sudo[@]}" dpkg --purge quillorb >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  [[ -s "$work/err" ]] && sed 's/^/  stderr: /' "$work/err"
  exit 1
}
source "$(dirname "$0")/../support/game_process.sh"

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$deb" \
  >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get install $deb"; }
game=/usr/games/quillorb
[[ -x $game ]] || fail "no $game"
dpkg -L quillorb | grep -qx /usr/share/man/man6/quillorb.6.gz || fail "no manual page in the package"
# The player's README, not the developers': the keys and the licence, no build commands.
readme=$(zcat -f /usr/share/doc/quillorb/README.md* 2>/dev/null)
grep -q "^## Keys" <<<"$readme" && grep -q "^## Licence" <<<"$readme" || fail "no player's README in /usr/share/doc/quillorb"
grep -q "scripts/" <<<"$readme" && fail "the README in /usr/share/doc/quillorb is the developers'"
version=$(dpkg-query -W -f='${Version}' quillorb)
[[ "$($game --version)" == "quillorb ${version%-*}" ]] || fail "--version: $($game --version)"
$game --help | grep -q "^usage: quillorb" || fail "--help printed no usage"
echo "ok: installed; --version and --help answer; the manual page is there"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
# run_game [PREFIX...]: the installed game from a folder without res/, closed
# as a desktop closes it (SIGTERM) once it has taken that signal over and run
# a little. Returns its status; stderr goes to $work/err.
run_game() {
  (cd "$work" && exec "$@" env XDG_DATA_HOME="$work/data" HOME="$work" "$game") 2>"$work/err" &
  gpid=$!
  # Every wrapper execs the next, so the game keeps this process id.
  end_game_when_ready 1 "the installed game"
}

run_game || fail "the installed game ended with $?"
[[ "$(cat "$work/data/quillorb/save/level.dat" 2>/dev/null)" == 0 ]] || fail "no level saved"
echo "ok: the installed game ran and saved in \$XDG_DATA_HOME"

# Every sound font hidden under an empty folder, in a mount namespace of our own.
if unshare --mount sh -c 'mount -t tmpfs none /usr/share/sounds' 2>/dev/null; then
  rm -rf "$work/data"
  run_game unshare --mount sh -c 'mount -t tmpfs none /usr/share/sounds && exec "$@"' sh ||
    fail "the game with no sound font ended with $?"
  [[ $(wc -l <"$work/err") -eq 1 ]] && grep -q "no General MIDI sound font found" "$work/err" ||
    fail "not one line about the missing sound font"
  echo "ok: with every sound font hidden it played on, saying: $(cat "$work/err")"
else
  echo "note: no mount namespace here, so the hidden-sound-font run is left out"
fi
