#!/usr/bin/env bash
# A broken site (tests/web/page_broken_test.js): each file of the site missing
# or cut in turn, named on the page. Skips
# (status 77) where the site is not built (scripts/web), or node or
# puppeteer-core is missing, and in the sanitizer build.
set -u
root=$(pwd)
[[ "${2:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
[[ -f $root/build/web/site/index.html ]] || { echo "SKIP: no site (scripts/web builds it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$root/tests/web/page_broken_test.js" "$root/build/web/site" "$work"
