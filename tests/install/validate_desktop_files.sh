#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their own validators, so
# menus and software centres take them, and the manual page reads without a
# warning from man. Skips (77) where the tools are missing.
set -u
dist=$1
id=$2
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian: desktop-file-utils, appstream)"
    exit 77
  fi
done
status=0
desktop-file-validate "$dist/$id.desktop" || { echo "FAILED: desktop-file-validate"; status=1; }
appstreamcli validate --no-net "$dist/$id.metainfo.xml" || { echo "FAILED: appstreamcli validate"; status=1; }
# The metadata names the desktop entry it launches, and the entry names the icon.
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dist/$id.metainfo.xml" ||
  { echo "FAILED: the metadata does not launch $id.desktop"; status=1; }
grep -qx "Icon=$id" "$dist/$id.desktop" || { echo "FAILED: the entry's icon is not $id"; status=1; }
# SDL names the window's class after the program (WM_CLASS "quillorb";
# tools/take_screenshots.sh prints it), so a dock can match the window to the entry.
grep -qx "StartupWMClass=quillorb" "$dist/$id.desktop" || { echo "FAILED: no StartupWMClass=quillorb"; status=1; }
grep -q "<project_license>MIT AND OFL-1.1</project_license>" "$dist/$id.metainfo.xml" ||
  { echo "FAILED: the metadata names no project licence"; status=1; }
[[ -f "$dist/icons/hicolor/scalable/apps/$id.svg" ]] || { echo "FAILED: no scalable icon"; status=1; }
if command -v man >/dev/null; then
  # As lintian reads it: any warning from groff is a fault of the page.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
             "$dist/quillorb.6" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || { echo "FAILED: the manual page: $warnings"; status=1; }
fi
[[ $status -eq 0 ]] && echo "ok: both validators pass"
exit $status
