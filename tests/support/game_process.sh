# Sourced by the scripts that run an installed game and end it as a desktop
# does. They define fail() and set gpid to the game's process id.

# end_game_when_ready PAUSE WHAT: waits for the game to take SIGTERM over (bit
# 14 of its caught-signal mask), lets it run PAUSE seconds more, ends it with
# SIGTERM and waits for it; fails with "WHAT did not end" when it hangs.
# Returns the game's status and clears gpid.
end_game_when_ready() {
  local pause=$1 what=$2 mask
  for _ in $(seq 300); do
    kill -0 "$gpid" 2>/dev/null || break
    mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$gpid/status" 2>/dev/null)
    [[ -n "$mask" ]] && (( (16#$mask >> 14) & 1 )) && { sleep "$pause"; kill -TERM "$gpid"; break; }
    sleep 0.1
  done
  for _ in $(seq 200); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "$what did not end"
  wait "$gpid"
  local status=$?
  gpid=
  return $status
}
