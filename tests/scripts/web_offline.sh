#!/usr/bin/env bash
# The site served from a sub-path by web/serve.js with its compressed copies,
# installable and played offline, in headless Chromium
# (tests/web/offline_install_test.js). Skips (status 77) where the site is
# not built (scripts/web), or Chromium, node or puppeteer-core
# (web/package.json) is missing.
set -u
root=$(pwd)
# The site does not depend on the native build: the sanitizer suite leaves it
# to the plain one.
[[ "${2:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
[[ -f $root/build/web/site/index.html ]] || { echo "SKIP: no site (scripts/web builds it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$root/tests/web/offline_install_test.js" "$root/build/web/site" "$work"
