#!/usr/bin/env bash
# A broken site (tests/web/page_broken_test.js): each file of the site missing
# or cut in turn, named on the page. Skips
# (status 77) where the site is not built (scripts/web), or node or
# puppeteer-core is missing, and in the sanitizer build.
exec bash "$(pwd)/tests/support/web_check.sh" page_broken_test.js "$@"
