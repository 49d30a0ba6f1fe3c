#!/usr/bin/env bash
# Replays every scenario in tests/scenarios with quillorb-sim and compares the
# digest it prints last with the one checked in beside the script.
#
# A scenario is NAME.script (an input script whose header may say "# seed: N",
# "# frames: N" and "# level: N", the level in the save file) and NAME.digest.
# With UPDATE=1 the digests are rewritten instead of compared.
set -u
sim="$2/quillorb-sim"
root=$(pwd)
[[ -x "$sim" ]] || { echo "no simulator at $sim"; exit 1; }

failures=0
count=0
for script in "$root"/tests/scenarios/*.script; do
  name=$(basename "$script" .script)
  seed=$(sed -n 's/^# seed: *\([0-9]*\).*/\1/p' "$script" | head -1)
  frames=$(sed -n 's/^# frames: *\([0-9]*\).*/\1/p' "$script" | head -1)
  level=$(sed -n 's/^# level: *\(-\?[0-9]*\).*/\1/p' "$script" | head -1)
  work=$(mktemp -d)
  ln -s "$root/res" "$work/res"
  mkdir "$work/save"
  [[ -n "$level" ]] && echo "$level" > "$work/save/level.dat"
  digest=$(cd "$work" && "$sim" --seed "${seed:-1}" --frames "${frames:-600}" --script "$script" \
             --no-draw 2>/dev/null | tail -1)
  rm -rf "$work"
  count=$((count + 1))
  if [[ "${UPDATE:-0}" == 1 ]]; then
    echo "$digest" > "$root/tests/scenarios/$name.digest"
    echo "updated $name: $digest"
    continue
  fi
  expected=$(cat "$root/tests/scenarios/$name.digest" 2>/dev/null)
  if [[ "$digest" == "$expected" ]]; then
    echo "ok $name"
  else
    echo "FAILED $name"
    echo "  expected: $expected"
    echo "  got:      $digest"
    failures=$((failures + 1))
  fi
done
echo "$((count - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
