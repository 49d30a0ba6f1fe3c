# Sourced by the Windows checks (tests/scripts/windows_*.sh): a wine of their
# own, quiet, in a prefix made once per machine. Sets wine_ok=1 where wine can
# run a program, else prints why on standard output and leaves it 0.
wine_ok=0
if ! command -v wine >/dev/null; then
  echo "SKIP: wine is not installed (scripts/setup windows)"
  return 0
fi
export WINEPREFIX=${QUILLORB_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quillorb-windows/wine}
export WINEDEBUG=-all
# No .NET or Gecko installers at the prefix's first start; no ALSA probing
# where the check needs no sound.
export WINEDLLOVERRIDES="mscoree,mshtml=${wine_sound:+;}${wine_sound:-;winealsa.drv=}"
mkdir -p "$(dirname "$WINEPREFIX")"
# Made by one check at a time: the others wait for it.
(
  flock 9
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
) 9>"$WINEPREFIX.lock"
if wine cmd /c exit 0 >/dev/null 2>&1; then
  wine_ok=1
else
  echo "SKIP: wine cannot run a program here"
fi
