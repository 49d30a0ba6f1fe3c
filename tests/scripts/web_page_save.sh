#!/usr/bin/env bash
# The level the page keeps in the browser (tests/web/page_save_test.js): a
# tab closed as the boss falls, the game's own database, stores in order,
# storage faults. Skips (status 77) where the site is not built (scripts/web),
# or node or puppeteer-core is missing, and in the sanitizer build.
exec bash "$(pwd)/tests/support/web_check.sh" page_save_test.js "$@"
