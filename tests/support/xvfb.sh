# Sourced by the scripts that run the real game under an Xvfb of their own.
# They call xvfb_scratch (or define fail() and $work themselves) before start_xvfb.

# need_tools WHY TOOL...: skips (status 77) when one of the tools is missing.
need_tools() {
  local why=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed; $why"
      exit 77
    fi
  done
}

# Our own server, not whatever else answers on that display.
xvfb_alive() {
  kill -0 "$xpid" 2>/dev/null && xwininfo -root >/dev/null 2>&1
}

# start_xvfb GEOMETRY (1024x768x24, say): sets xpid and exports DISPLAY. Xvfb
# picks a free display itself and writes its number to the descriptor we give
# it, so two runs at once can never take the same display. -noreset: by
# default the server starts over whenever its last client leaves (a probe of
# ours, say), and a client connecting in that moment is refused; SDL then
# falls back to a driver that shows nothing and the game cannot start.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  local display=
  for _ in $(seq 100); do
    display=$(head -1 "$work/display" 2>/dev/null)
    [[ -n "$display" ]] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  [[ "$display" =~ ^[0-9]+$ ]] || fail "Xvfb gave no display number: $(tail -3 "$work/xvfb.log")"
  export DISPLAY=":$display"
  for _ in $(seq 100); do xvfb_alive && break; sleep 0.1; done
  xvfb_alive || fail "Xvfb did not start on $DISPLAY"
}

# xvfb_scratch: a scratch folder in $work, and on exit the game ($gpid), what
# the script's own more_cleanup says (a window manager, say), our Xvfb
# ($xpid) and the folder all gone; fail WHY ends the check with the game's
# standard error ($work/game.err) and a word where our Xvfb died under it.
xvfb_scratch() {
  work=$(mktemp -d)
  xpid=
  gpid=
  trap xvfb_cleanup EXIT
  fail() {
    echo "FAILED: $*"
    [[ -n "$xpid" ]] && ! kill -0 "$xpid" 2>/dev/null && echo "  (our Xvfb has died: $(tail -3 "$work/xvfb.log"))"
    [[ -s "$work/game.err" ]] && { echo "  the game's standard error:"; tail -40 "$work/game.err" | sed 's/^/    /'; }
    exit 1
  }
}
xvfb_cleanup() {
  [[ -n "$gpid" ]] && kill -9 "$gpid" 2>/dev/null
  declare -F more_cleanup >/dev/null && more_cleanup
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
