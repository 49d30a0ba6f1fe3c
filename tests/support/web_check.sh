#!/usr/bin/env bash
# Runs one check of tests/web on the built site in headless browsers:
#   tests/support/web_check.sh CHECK.js GAME GAME_DIR   (a runner's own arguments after the check)
# Skips (status 77) where the site is not built (scripts/web), or node is
# missing; the check itself skips where a browser or puppeteer-core
# (web/package.json) is missing.
set -u
root=$(pwd)
check=$1
# The site does not depend on the native build: the sanitizer suite leaves it
# to the plain one.
[[ "${3:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
[[ -f $root/build/web/site/index.html ]] || { echo "SKIP: no site (scripts/web builds it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$root/tests/web/$check" "$root/build/web/site" "$work"
