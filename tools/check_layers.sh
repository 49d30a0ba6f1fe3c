#!/usr/bin/env bash
# Checks the direction of every include between the layers of src/:
#
#   app -> scene -> object -> gfx, audio -> kit -> SDL
#
# with the simulator and the two entry points on top. A file may include
# headers of its own layer and of the layers below it; gfx and audio do not
# include each other. src/shared/ holds header-only code that every layer
# above the kit reads (the notice board GameState with the object handles it
# holds, and the names of the game's assets); it includes nothing but itself
# and the standard library.
#
# Only the kit includes SDL's and FluidSynth's headers or the kit's internal
# headers, in the sources, the tests, the benchmarks and the tools alike.
#
# Every layer includes from src/, so the include path cannot stop an upward
# include; this script does, as a test. Prints each offending include and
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
    split("kit:0 shared:1 gfx:2 audio:2 object:3 scene:4 app:5 sim:6 top:7", pairs, " ")
    for (i in pairs) { split(pairs[i], p, ":"); rank[p[1]] = p[2] }
  }
  # The layer of a path under src/ ("kit/clock.h", "main.cpp").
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
  fail "$hit: only the kit includes SDL, FluidSynth or the kit's internal headers"
done < <(find src tests bench fuzz tools \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) \
           -print0 2>/dev/null | sort -z |
         xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((SDL2/)?SDL[^">]*|fluidsynth[^">]*|kit/[a-z_]*internal\.h)[">]' )

if [[ $failures -gt 0 ]]; then
  echo "$failures include(s) against the layers"
  exit 1
fi
echo "layers: every include follows app -> scene -> object -> gfx, audio -> kit -> SDL"
