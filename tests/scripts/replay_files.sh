#!/usr/bin/env bash
# The simulator's script and replay files are taken as the game takes its
# files: only a plain file of at most 4 MB. A device that never ends, a pipe
# no one writes, a folder, a huge file, a missing one: one line saying why,
# status 2, at once. And the readable twin of a recorded run plays as the
# run does.
set -u
sim="$(cd "$2" 2>/dev/null && pwd)/quillorb-sim"
root=$(pwd)
[[ -x "$sim" ]] || { echo "no simulator at $sim"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/res" "$work/res"
mkdir "$work/save" "$work/folder"
cd "$work" || exit 1
mkfifo fifo
truncate -s 3G huge
failures=0
declare -A says=(
  [/dev/zero]="it is not a plain file (a pipe, a device or a socket)"
  [fifo]="it is not a plain file (a pipe, a device or a socket)"
  [folder]="it is a folder, not a file"
  [huge]="it is larger than 4 MB"
  [missing]="no such file"
)
for file in /dev/zero fifo folder huge missing; do
  for option in --script --replay; do
    timeout 20 "$sim" --frames 10 "$option" "$file" >out 2>err
    status=$?
    if [[ $status -ne 2 || $(wc -l <err) -ne 1 ]] || ! grep -qF ": ${says[$file]}" err; then
      echo "FAILED $option $file: status $status, said: $(cat err)"
      failures=$((failures + 1))
    fi
  done
done
[[ $failures -eq 0 ]] && echo "ok /dev/zero, a pipe, a folder, a 3 GB file and a missing one: one line and status 2, for scripts and replays"

# The twin: a scripted run recorded, written as text, played from both.
script=$root/tests/scenarios/boss_win.script
"$sim" --seed 1 --frames 1300 --script "$script" --no-draw --record run.qrp >want || failures=$((failures + 1))
"$sim" --replay run.qrp --no-draw --record twin.txt >binary || failures=$((failures + 1))
"$sim" --replay twin.txt --no-draw >text || failures=$((failures + 1))
if [[ "$(tail -1 want)" == "$(tail -1 binary)" && "$(tail -1 want)" == "$(tail -1 text)" ]] &&
   [[ $(grep -c ' same: ' text) -eq 3 ]] && cmp -s <(grep '^checkpoint' binary) <(grep '^checkpoint' text); then
  echo "ok a recorded run, its file and its readable twin end the same: $(tail -1 text | cut -c1-60)..."
else
  echo "FAILED the recorded run, its file and its twin differ"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] || exit 1
