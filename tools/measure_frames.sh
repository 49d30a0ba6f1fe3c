#!/usr/bin/env bash
# Measures the game as a player runs it, side by side with a peer SDL2 shmup,
# Debian's starfighter, on one private Xvfb: the game, then the peer, then the
# game again (A B A B ...), each driven into play with fire held.
#
#   tools/measure_frames.sh [--game PATH] [--runs N] [--window SECONDS] [--no-peer] [--out DIR]
#                           [--screen WxH] [--fullscreen]
#
# --screen sets the size of the private X screen (default 1024x768);
# --fullscreen runs both programs fullscreen on it, under openbox (SDL needs a
# window manager to fill the screen): each toggled with its F11 key once its
# window is up. Screenshots are then of the whole screen.
#
# For each run it reports, from a preloaded library (tools/measure_present.c)
# that timestamps every SDL_RenderPresent and from /proc:
#   first-ms   start of the program to its first presented frame
#   fps        presents per second over the window (after a warm-up in play)
#   cpu/frame  processor time (all threads, /proc/PID/stat) per presented frame
#   cpu%       processor time over the window, in % of one core
#   peak-MiB   peak resident memory (VmHWM)
# then the median of every column per program. Screenshots of the first run
# in play land in the output directory (default: a fresh temporary one).
#
# The game runs with the renderer it picks itself and SDL's dummy audio
# driver (sound is mixed, nothing is played); the peer runs as
#   SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 starfighter -noaudio
# Extra variables for the game only can be given in GAME_ENV, e.g.
#   GAME_ENV="SDL_RENDER_DRIVER=opengl" tools/measure_frames.sh
# Needs Xvfb, xdotool, ImageMagick's import and cc; installs starfighter with
# apt-get when it is missing (a measuring aid, not a dependency of the game).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$root/build/plain/quillorb
runs=3
window=12
warmup=3
peer=1
out=
screen=1024x768
fullscreen=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --game) game=$(realpath "$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    --no-peer) peer=0; shift ;;
    --out) out=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --fullscreen) fullscreen=1; shift ;;
    *) sed -n '2,32p' "$0"; exit 2 ;;
  esac
done
[[ -x "$game" ]] || { echo "no game at $game (build it first)" >&2; exit 1; }
tools=(Xvfb xdotool import cc)
[[ $fullscreen == 1 ]] && tools+=(openbox xprop)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup installs Xvfb, xdotool, ImageMagick)" >&2; exit 1; }
done
starfighter=/usr/games/starfighter
if [[ $peer == 1 && ! -x $starfighter ]]; then
  echo "installing starfighter, the peer game" >&2
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq starfighter >/dev/null
fi

work=$(mktemp -d)
out=${out:-$work/shots}
mkdir -p "$out"
xpid=
wmpid=
pid=
cleanup() {
  [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null
  [[ -n "$wmpid" ]] && kill "$wmpid" 2>/dev/null
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
  [[ "$out" == "$work"/* ]] || rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -shared -fPIC -o "$work/measure_present.so" "$root/tools/measure_present.c" -ldl

# A private display: Xvfb picks a free number and tells it on a descriptor.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
if [[ $fullscreen == 1 ]]; then
  openbox >/dev/null 2>&1 &
  wmpid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }
fi

ticks=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
presents() { wc -l < "$1" 2>/dev/null || echo 0; }
tap() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; }

# Starts a program with the preloaded counter; sets pid, wid and start.
launch() {  # log, window name, dir, env..., program, args...
  local log=$1 name=$2 dir=$3
  shift 3
  rm -f "$log"
  start=$(now_ns)
  (cd "$dir" && exec env MEASURE_PRESENT_LOG="$log" LD_PRELOAD="$work/measure_present.so" "$@") \
    >/dev/null 2>&1 &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --name "$name" | head -1)
  [[ -n "$wid" ]] || { echo "no window named $name" >&2; exit 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}

# Samples the window in play, prints one result line, ends the program.
sample() {  # label, log, screenshot name
  local label=$1 log=$2 shot=$3
  sleep "$warmup"
  local c0 f0 c1 f1 first peak
  c0=$(cpu_ticks "$pid"); f0=$(presents "$log")
  sleep "$window"
  c1=$(cpu_ticks "$pid"); f1=$(presents "$log")
  peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  if [[ -n "$shot" ]]; then
    if [[ $fullscreen == 1 ]]; then import -window root "$out/$shot" 2>/dev/null; else import -window "$wid" "$out/$shot" 2>/dev/null; fi
  fi
  first=$(head -1 "$log")
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  pid=
  awk -v l="$label" -v s="$start" -v first="$first" -v c="$((c1 - c0))" -v f="$((f1 - f0))" \
      -v w="$window" -v t="$ticks" -v p="$peak" 'BEGIN {
    cpu = c / t
    printf "%-12s %8.0f %7.1f %10.2f %6.1f %9.1f\n", l, (first - s) / 1e6, f / w,
           (f > 0 ? 1000 * cpu / f : 0), 100 * cpu / w, p / 1024
  }'
}

measure_game() {  # screenshot name or ""
  local dir=$work/game
  rm -rf "$dir"; mkdir -p "$dir/save"
  ln -s "$root/res" "$dir/res"
  # shellcheck disable=SC2086
  launch "$work/game.log" '^Quillorb Ver0.21$' "$dir" SDL_AUDIODRIVER=dummy ${GAME_ENV:-} "$game"
  [[ $fullscreen == 1 ]] && { sleep 0.5; tap F11; sleep 0.5; }
  xdotool keydown z  # starts the stage and fires
  sample quillorb "$work/game.log" "$1"
  xdotool keyup z
}

# The peer's intro, menus and mission briefing, passed with its fire key
# (Ctrl) and Escape, then fire held in its first mission.
measure_peer() {  # screenshot name or ""
  local home=$work/peer-home
  rm -rf "$home"; mkdir -p "$home"
  launch "$work/peer.log" '^Project: Starfighter$' "$work" HOME="$home" \
    SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$starfighter" -noaudio
  [[ $fullscreen == 1 ]] && { sleep 0.5; tap F11; }  # its own fullscreen key
  sleep 2; tap Return   # intro -> main menu
  sleep 2; tap ctrl     # "New Game"
  sleep 1; tap ctrl     # "Start Game"
  sleep 2; tap Escape   # skip the opening scene
  sleep 2; tap ctrl     # leave the objectives screen
  sleep 1
  xdotool keydown ctrl
  sample starfighter "$work/peer.log" "$1"
  xdotool keyup ctrl
}

echo "display $DISPLAY, ${screen}$([[ $fullscreen == 1 ]] && echo ", fullscreen"); $runs runs, ${window} s windows after ${warmup} s in play; game: $game ${GAME_ENV:-}"
printf "%-12s %8s %7s %10s %6s %9s\n" program first-ms fps cpu/frame cpu% peak-MiB
results=$work/results
: > "$results"
for run in $(seq "$runs"); do
  shot_game=; shot_peer=
  [[ $run == 1 ]] && { shot_game=game.png; shot_peer=peer.png; }
  measure_game "$shot_game" | tee -a "$results"
  [[ $peer == 1 ]] && measure_peer "$shot_peer" | tee -a "$results"
done
echo "medians:"
for program in quillorb starfighter; do
  grep -q "^$program " "$results" || continue
  for column in 2 3 4 5 6; do
    awk -v c="$column" -v p="$program" '$1 == p { print $c }' "$results" | sort -g |
      awk '{ v[NR] = $1 } END { printf "%s ", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
  done | awk -v p="$program" '{ printf "%-12s %8.0f %7.1f %10.2f %6.1f %9.1f\n", p, $1, $2, $3, $4, $5 }'
done
echo "screenshots of the first run: $out"
