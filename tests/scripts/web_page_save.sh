#!/usr/bin/env bash
# The level the page keeps in the browser (tests/web/page_save_test.js): a
# tab closed as the boss falls, the game's own database, stores in order,
# storage faults. Skips (status 77) where the site is not built (scripts/web),
# or node or puppeteer-core is missing, and in the sanitizer build.
set -u
root=$(pwd)
[[ "${2:-}" == */sanitize* ]] && { echo "SKIP: checked in the plain build"; exit 77; }
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
[[ -f $root/build/web/site/index.html ]] || { echo "SKIP: no site (scripts/web builds it)"; exit 77; }
node "$root/tests/web/page_save_test.js" "$root/build/web/site"
