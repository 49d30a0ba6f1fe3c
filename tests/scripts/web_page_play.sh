#!/usr/bin/env bash
# The page as a player meets it (tests/web/page_play_test.js): the start card,
# the keys, Play again, a hidden tab, fullscreen taps, a clean console. Skips
# (status 77) where the site is not built (scripts/web), or node or
# puppeteer-core is missing, and in the sanitizer build.
exec bash "$(pwd)/tests/support/web_check.sh" page_play_test.js "$@"
