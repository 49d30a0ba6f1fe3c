#!/usr/bin/env bash
# Replays every scenario in tests/scenarios with quillorb-sim and compares the
# digests it prints with the ones checked in beside the script.
#
# A scenario is NAME.script (an input script whose header may say "# seed: N",
# "# frames: N" and "# level: N", the level in the save file) and NAME.digest:
# the digest after every 100th frame, then the final digest as its last line.
# A failure names the first frame at which the run parts from the recorded one
# and shows what the simulator wrote to standard error.
# With UPDATE=1 the digests are rewritten instead of compared.
set -u
sim="$(cd "$2" 2>/dev/null && pwd)/quillorb-sim"
root=$(pwd)
every=100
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
  (cd "$work" && "$sim" --seed "${seed:-1}" --frames "${frames:-600}" --script "$script" \
     --every "$every" --no-draw >"$work/digests" 2>"$work/stderr")
  status=$?
  digests=$(grep '^frame=' "$work/digests")
  count=$((count + 1))
  if [[ "${UPDATE:-0}" == 1 ]]; then
    if [[ $status -ne 0 ]]; then
      echo "FAILED $name: the simulator ended with status $status"
      cat "$work/stderr"
      failures=$((failures + 1))
    else
      echo "$digests" > "$root/tests/scenarios/$name.digest"
      echo "updated $name: $(tail -1 <<<"$digests")"
    fi
    rm -rf "$work"
    continue
  fi
  expected=$(cat "$root/tests/scenarios/$name.digest" 2>/dev/null)
  if [[ $status -eq 0 && "$digests" == "$expected" ]]; then
    echo "ok $name"
  else
    echo "FAILED $name"
    [[ $status -ne 0 ]] && echo "  the simulator ended with status $status"
    # The first line that differs is the first recorded frame at which the runs part.
    first=$(diff <(echo "$expected") <(echo "$digests") | sed -n 's/^\([0-9]*\)[acd,].*/\1/p' | head -1)
    if [[ -n "$first" ]]; then
      want=$(sed -n "${first}p" <<<"$expected")
      got=$(sed -n "${first}p" <<<"$digests")
      agreed="frame 0"
      [[ $first -gt 1 ]] && agreed=$(sed -n "$((first - 1))p" <<<"$expected" | sed 's/^frame=\([0-9]*\).*/frame \1/')
      echo "  the runs agree up to $agreed and part by ${want%% *} (line $first of $name.digest)"
      echo "  expected: ${want:-(nothing)}"
      echo "  got:      ${got:-(nothing)}"
    fi
    if [[ -s "$work/stderr" ]]; then
      echo "  the simulator's standard error (last 40 lines):"
      tail -40 "$work/stderr" | sed 's/^/    /'
    fi
    failures=$((failures + 1))
  fi
  rm -rf "$work"
done
echo "$((count - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
