#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed game the way
# a menu starts it: headless, from a folder without res/. It must find its data
# under the prefix and keep its save in the user's data folder; a folder with
# its own res/ keeps ./save; with no data anywhere it says so and fails.
set -u
build=$1
game=$2
id=$3
builtin_data=$4
work=$(mktemp -d)
gpid=
cleanup() {
  [[ -n "$gpid" ]] && kill -9 "$gpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  [[ -s "$work/err" ]] && sed 's/^/  stderr: /' "$work/err"
  exit 1
}
source "$(dirname "$0")/../support/game_process.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for f in bin/quillorb share/quillorb/res/gui/dragon01.png share/quillorb/res/font/sorafude-P.ttf \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man6/quillorb.6; do
  [[ -f "$prefix/$f" ]] || fail "not installed: $f"
done
echo "ok: installed under a scratch prefix"

# Runs GAME in DIR with the environment changes given, then closes it as a
# desktop does (SIGTERM, which SDL turns into the window's quit event) once SDL
# has taken over that signal. Returns the game's status; stderr goes to $work/err.
run_game() {
  local dir=$1 exe=$2
  shift 2
  (cd "$dir" && exec env "$@" "$exe") 2>"$work/err" &
  gpid=$!
  end_game_when_ready 0.5 "the game"
}

mkdir -p "$work/elsewhere" "$work/home"
installed=$prefix/bin/quillorb

# The save goes to $XDG_DATA_HOME/quillorb/save, created as needed.
run_game "$work/elsewhere" "$installed" XDG_DATA_HOME="$work/xdg" HOME="$work/home" ||
  fail "the installed game ended with $?"
[[ "$(cat "$work/xdg/quillorb/save/level.dat" 2>/dev/null)" == 0 ]] ||
  fail "no level 0 saved in \$XDG_DATA_HOME/quillorb/save/level.dat"
[[ -e "$work/elsewhere/save" || -e "$prefix/share/quillorb/save" ]] &&
  fail "a save folder was made beside the data or in the working directory"
echo "ok: started elsewhere, saved in \$XDG_DATA_HOME"

# Without XDG_DATA_HOME: ~/.local/share/quillorb/save, read and rewritten there.
mkdir -p "$work/home/.local/share/quillorb/save"
printf '4 and more\n' > "$work/home/.local/share/quillorb/save/level.dat"
run_game "$work/elsewhere" "$installed" -u XDG_DATA_HOME HOME="$work/home" ||
  fail "the installed game ended with $?"
[[ "$(cat "$work/home/.local/share/quillorb/save/level.dat")" == 4 ]] ||
  fail "the save in ~/.local/share was not read and rewritten"
echo "ok: without \$XDG_DATA_HOME, saved in ~/.local/share/quillorb/save"

# A data folder that cannot be made: the game runs on, says so once, saves nothing.
touch "$work/not-a-folder"
run_game "$work/elsewhere" "$installed" XDG_DATA_HOME="$work/not-a-folder/data" HOME="$work/home" ||
  fail "the game ended with $? when the save folder could not be made"
[[ $(grep -c 'will not be saved' "$work/err") == 1 ]] || fail "not one line saying the level is not saved"
echo "ok: an unusable \$XDG_DATA_HOME leaves the game running and says so once"

# A folder with its own res/ keeps ./save, as the game always has.
mkdir -p "$work/own"
ln -s "$prefix/share/quillorb/res" "$work/own/res"
run_game "$work/own" "$installed" XDG_DATA_HOME="$work/xdg2" HOME="$work/home" ||
  fail "the game ended with $? beside its own res/"
[[ "$(cat "$work/own/save/level.dat" 2>/dev/null)" == 0 && ! -e "$work/xdg2" ]] ||
  fail "a game run beside its own res/ did not save in ./save"
echo "ok: beside its own res/, saved in ./save"

# No res/ anywhere: a clear message and a non-zero status, without opening a window.
if [[ -d "$builtin_data/res" ]]; then
  echo "note: $builtin_data/res exists, so the missing-data check is left out"
else
  mkdir -p "$work/lonely/bin"
  cp "$game" "$work/lonely/bin/quillorb"
  timeout 60 bash -c 'cd "$1" && exec "$2"' _ "$work/elsewhere" "$work/lonely/bin/quillorb" \
    2>"$work/err"
  status=$?
  [[ $status -ne 0 && $status -ne 124 ]] || fail "without data the game ended with $status"
  grep -q "res/ is missing" "$work/err" || fail "without data nothing said so on stderr"
  echo "ok: without data, status $status and: $(head -1 "$work/err")"
fi
