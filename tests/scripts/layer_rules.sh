#!/usr/bin/env bash
# tools/check_layers.sh catches what it is there for: each include below (or
# test hook), planted in a copy of src/, makes it fail and name the file, and
# the copy left as it is passes. Above all, the kit's render and sound rooms do not
# include each other.
set -u
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=1; }

# Each case: the file the include is planted in | the include.
cases=(
  'src/kit/sound/sound.cpp|#include "kit/render/image.h"'
  'src/kit/sound/midi.cpp|#include "kit/render/text.h"'
  'src/kit/render/image.cpp|#include "kit/sound/sound.h"'
  'src/kit/render/text.cpp|#include "kit/sound/midi.h"'
  'src/kit/platform/window.cpp|#include "kit/render/screen.h"'
  'src/kit/platform/input.cpp|#include "kit/sound/sound.h"'
  'src/kit/platform/log.cpp|#include "kit/kit.h"'
  'src/kit/render/screen.cpp|#include "kit/sound/sound_internal.h"'
  'src/kit/sound/sound.cpp|#include "kit/render/draw_target.h"'
  'src/kit/sound/sound.cpp|#include "kit/platform/platform_internal.h"'
  'src/kit/render/image.cpp|#include "kit/sound/sound_room.h"'
  'src/gfx/draw.cpp|#include "kit/render/render_internal.h"'
  'src/gfx/draw.cpp|#include "kit/platform/kit_internal.h"'
  'src/audio/music_player.cpp|#include <SDL.h>'
  'src/object/player.cpp|#include "app/application.h"'
  'src/app/application.cpp|#include "kit/test_support.h"'
  'src/app/application.cpp|#include "kit/render/render_testing.h"'
  'src/app/input_state.cpp|#include "kit/platform/sim_hooks.h"'
  'src/kit/render/image.h|void DrawNothingForTesting();'
  'src/kit/render/image_decode.cpp|#include <unistd.h>'
  'src/kit/render/text.cpp|#include <sys/stat.h>'
  'src/kit/sound/sound.cpp|#include <pthread.h>'
  'src/kit/render/screen.cpp|#include <windows.h>'
  'src/kit/sound/synth_web.cpp|#include <emscripten/html5.h>'
  'src/app/save_file.cpp|#include <fcntl.h>'
  'src/app/save_location.cpp|#include <pwd.h>'
  'src/kit/render/direct_draw.cpp|#include <dlfcn.h>'
  'src/kit/render/image.cpp|#include <dirent.h>'
)

copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/tools"
  cp -r src "$work/tree/src"
  cp tools/check_layers.sh "$work/tree/tools/"
}

copy
bash "$work/tree/tools/check_layers.sh" >"$work/out" 2>&1 || fail "the untouched copy fails: $(head -3 "$work/out")"

for entry in "${cases[@]}"; do
  file=${entry%%|*}
  include=${entry#*|}
  copy
  [[ -f "$work/tree/$file" ]] || { fail "no $file to plant in"; continue; }
  # After the file's first include, where it cannot hide in a comment.
  sed -i "0,/^#include/s||$include\n#include|" "$work/tree/$file"
  grep -qF "$include" "$work/tree/$file" || { fail "could not plant in $file"; continue; }
  if bash "$work/tree/tools/check_layers.sh" >"$work/out" 2>&1; then
    fail "$file with $include passes"
  elif ! grep -qF "$file" "$work/out"; then
    fail "$file with $include fails without naming the file: $(head -2 "$work/out")"
  fi
done

[[ $failures -eq 0 ]] && echo "layer rules: ${#cases[@]} planted includes each fail the check"
exit $failures
