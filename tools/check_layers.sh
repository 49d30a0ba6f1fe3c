#!/usr/bin/env bash
# Checks the direction of every include between the layers of src/:
#
#   app -> replay -> scene -> object -> gfx, audio -> kit -> SDL
#
# with the simulator and the two entry points on top. A file may include
# headers of its own layer and of the layers below it; gfx and audio do not
# include each other. src/shared/ holds header-only code that every layer
# above the kit reads (the notice board GameState with the object handles it
# holds, and the names of the game's assets); it includes nothing but itself
# and the standard library.
#
# The kit itself has three rooms, each a folder and a library:
#
#   render, sound -> platform
#
# render and sound do not include each other, the platform includes neither,
# and no room includes the headers at the kit's top (kit/kit.h and the test
# support), which wire the rooms together.
#
# Only the kit includes SDL's and FluidSynth's headers, in the sources, the
# tests, the benchmarks and the tools alike. A room's private headers (those
# named *_internal.h and those that include SDL or FluidSynth) are included
# only within the room; what the platform lends the other rooms
# (kit/platform/kit_internal.h) only within the kit; and what the kit's start
# asks of each room (kit/<room>/<room>_room.h) only within the room and the
# kit's top.
#
# Every layer includes from src/, so the include path cannot stop an upward
# include; this script does, as a test. It also keeps the operating system's
# headers in the platform room (see below). Prints each offending include and
# exits 1, or exits 0.
set -u
cd "$(dirname "$0")/.."

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# Every quoted include under src/ as FILE:LINE:PATH, judged in one pass.
while IFS= read -r problem; do
  fail "$problem"
done < <(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
         xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
         sed 's/^\([^:]*\):\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2:\3/' |
         awk -F: '
  BEGIN {
    split("kit:0 shared:1 gfx:2 audio:2 object:3 scene:4 replay:5 app:6 sim:7 top:8", pairs, " ")
    for (i in pairs) { split(pairs[i], p, ":"); rank[p[1]] = p[2] }
  }
  # The layer of a path under src/ ("kit/platform/clock.h", "main.cpp").
  function layer(path) {
    if (index(path, "/") == 0) return "top"
    return substr(path, 1, index(path, "/") - 1)
  }
  {
    from = layer(substr($1, 5)); to = layer($3)
    if (index($3, "/") == 0 || !(to in rank))
      printf "%s:%s: includes \"%s\", which is in no layer\n", $1, $2, $3
    else if (from == "shared" && to != "shared")
      printf "%s:%s: shared includes \"%s\" (%s); it reads only itself and the standard library\n", $1, $2, $3, to
    else if (from != to && rank[to] >= rank[from])
      printf "%s:%s: %s includes \"%s\" (%s), against the direction of the layers\n", $1, $2, from, $3, to
  }')

while IFS= read -r hit; do
  file=${hit%%:*}
  case $file in src/kit/*) continue ;; esac
  fail "$hit: only the kit includes SDL or FluidSynth"
done < <(find src tests bench fuzz tools \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) \
           -print0 2>/dev/null | sort -z |
         xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((SDL2/)?SDL[^">]*|fluidsynth[^">]*)[">]' )

# Only the platform room calls the operating system: its headers (and
# emscripten's, the browser's system) appear in src/ only in src/kit/platform/
# and the entry points (main.cpp, sim_main.cpp, web_main.cpp). Everything
# else reaches the system through the platform's narrow functions, so each
# target (POSIX, the browser, Windows) has one file for each.
while IFS= read -r hit; do
  file=${hit%%:*}
  case $file in src/kit/platform/* | src/main.cpp | src/sim_main.cpp | src/web_main.cpp) continue ;; esac
  fail "$hit: only the platform room (src/kit/platform/) calls the operating system"
done < <(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
         xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd\.h|fcntl\.h|sys/[^>]*|pthread\.h|dlfcn\.h|dirent\.h|pwd\.h|fnmatch\.h|iconv\.h|signal\.h|windows\.h|mmsystem\.h|io\.h|emscripten[^>]*)>')

# The kit's rooms, and the headers private to a room, to the kit or to the
# rooms and the kit's top. A header is private to its room when its name says
# so or it includes SDL or FluidSynth.
private_headers=$(find src/kit -mindepth 2 -name '*.h' -print0 2>/dev/null | sort -z |
                  xargs -0 grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<((SDL2/)?SDL|fluidsynth)' |
                  sed 's#^src/##' | tr '\n' ' ')
while IFS= read -r problem; do
  fail "$problem"
done < <(find src tests bench fuzz tools \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) \
           -print0 2>/dev/null | sort -z |
         xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"kit/' |
         sed 's/^\([^:]*\):\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2:\3/' |
         awk -F: -v private="$private_headers" '
  BEGIN {
    split("platform:0 render:1 sound:1", pairs, " ")
    for (i in pairs) { split(pairs[i], p, ":"); rank[p[1]] = p[2] }
    n = split(private, list, " ")
    for (i = 1; i <= n; i++) sdl[list[i]] = 1
  }
  # The room of a path under src/ ("kit/render/image.h"): "top" for the
  # kit top, empty outside the kit.
  function room(path,   rest) {
    if (substr(path, 1, 4) != "kit/") return ""
    rest = substr(path, 5)
    if (index(rest, "/") == 0) return "top"
    return substr(rest, 1, index(rest, "/") - 1)
  }
  {
    file = $1; to = $3
    from = (substr(file, 1, 4) == "src/") ? room(substr(file, 5)) : ""
    into = room(to)
    name = to; sub(/.*\//, "", name)
    if (into != "top" && !(into in rank)) {
      printf "%s:%s: includes \"%s\", which is in no room of the kit\n", file, $2, to
    } else if (from in rank && into == "top") {
      printf "%s:%s: the %s room includes \"%s\", the kit top that wires the rooms\n", file, $2, from, to
    } else if (from in rank && from != into && rank[into] >= rank[from]) {
      printf "%s:%s: the %s room includes \"%s\" (%s); render and sound use only the platform\n", file, $2, from, to, into
    } else if (name == "kit_internal.h") {
      if (from == "")
        printf "%s:%s: includes \"%s\", which is only for the kit\n", file, $2, to
    } else if (name ~ /_room\.h$/) {
      if (from != into && from != "top")
        printf "%s:%s: includes \"%s\", which is only for its room and the kit top\n", file, $2, to
    } else if (name ~ /internal\.h$/ || (to in sdl)) {
      if (from != into)
        printf "%s:%s: includes \"%s\", which is private to the %s room\n", file, $2, to, into
    }
  }')

# Test hooks stay out of the game: the kit's test support (kit/test_support.h,
# kit/<room>/<room>_testing.h) is for the tests and its own sources, and no
# other header under src/ declares anything ...ForTesting. The scripted run's
# hooks (kit/platform/sim_hooks.h) are for the simulator (and the browser entry
# point's replays, which run the same way, and src/replay, which plays recorded
# runs for them all), the tests and the kit.
while IFS= read -r hit; do
  file=${hit%%:*}
  case $file in src/kit/*_testing.cpp | src/kit/test_support.*) continue ;; esac
  fail "$hit: only the tests include the kit's test support"
done < <(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
         xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"kit/(test_support|[a-z]+/[a-z_]*_testing)\.h"')
while IFS= read -r hit; do
  file=${hit%%:*}
  case $file in src/kit/* | src/sim/* | src/replay/* | src/sim_main.cpp | src/web_main.cpp) continue ;; esac
  fail "$hit: only the simulator, the tests and the kit include the scripted run's hooks"
done < <(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
         xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"kit/platform/sim_hooks\.h"')
while IFS= read -r hit; do
  file=${hit%%:*}
  case $file in src/kit/*_testing.h | src/kit/test_support.h) continue ;; esac
  fail "$hit: a test hook in a header of the game; it belongs in the kit's test support"
done < <(find src -name '*.h' -print0 | sort -z | xargs -0 grep -nHE '[A-Za-z]ForTesting[[:space:]]*\(')

if [[ $failures -gt 0 ]]; then
  echo "$failures include(s) against the layers"
  exit 1
fi
echo "layers: every include follows app -> replay -> scene -> object -> gfx, audio -> kit -> SDL, and render, sound -> platform in the kit"
