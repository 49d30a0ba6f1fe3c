#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their own validators, so
# menus and software centres take them. Skips (77) where the tools are missing.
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
[[ $status -eq 0 ]] && echo "ok: both validators pass"
exit $status
