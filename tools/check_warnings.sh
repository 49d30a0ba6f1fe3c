#!/usr/bin/env bash
# Compiles every source of the game in a build again with clang, for nothing but its
# warnings: those gcc's set (-Wall -Wextra -Wpedantic) does not give, shadowed
# names and narrowing conversions (sign conversions left out: sizes and
# indices mix them everywhere and say nothing). Prints each warning and exits 1,
# exits 0 when there is none, or 77 without clang.
#   tools/check_warnings.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: tools/check_warnings.sh BUILD_DIR}
clang=$(command -v clang++ || command -v clang++-14 || true)
if [[ -z "$clang" ]]; then
  echo "SKIP: clang++ is not installed; the extra warnings are not checked"
  exit 77
fi
[[ -f "$build/compile_commands.json" ]] || { echo "no $build/compile_commands.json"; exit 1; }

# One line per source: the directory, then gcc's command turned into a
# syntax-only clang run with the extra warnings.
/usr/bin/python3 - "$build/compile_commands.json" "$clang" >"$build/clang-warnings.cmds" <<'PY'
import json, os, shlex, sys
entries = json.load(open(sys.argv[1]))
clang = sys.argv[2]
for e in entries:
    # The game's own sources; the tests and benchmarks keep gcc's warnings only.
    if "/src/" not in e["file"]:
        continue
    args = shlex.split(e["command"])
    while "ccache" in os.path.basename(args[0]):
        args.pop(0)
    args.pop(0)  # gcc itself
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-c", "-MD", "-MMD") and not a.startswith("-fsanitize"):
            kept.append(a)
    cmd = [clang, "-fsyntax-only", "-Wshadow", "-Wconversion", "-Wno-sign-conversion"] + kept
    print(shlex.quote(e["directory"]) + " " + " ".join(shlex.quote(a) for a in cmd))
PY

out="$build/clang-warnings.txt"
: >"$out"
xargs -P"$(nproc)" -L1 bash -c 'cd "$0" && "$@" 2>&1' <"$build/clang-warnings.cmds" >>"$out"
count=$(grep -c 'warning:' "$out")
if [[ $count -gt 0 ]]; then
  grep -A2 'warning:' "$out"
  echo "$count clang warning(s)"
  exit 1
fi
if grep -q 'error:' "$out"; then
  grep -A2 'error:' "$out"
  echo "clang could not compile every source"
  exit 1
fi
echo "clang: no warnings with -Wshadow -Wconversion in $(wc -l <"$build/clang-warnings.cmds") sources"
