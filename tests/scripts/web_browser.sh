#!/usr/bin/env bash
# The site in headless Chromium and Firefox (tests/web/browser_test.js; the
# engines of QUILLORB_BROWSERS, or those installed). Skips (status 77) where
# the site is not built (scripts/web), or no browser, node or puppeteer-core
# (web/package.json) is there.
exec bash "$(pwd)/tests/support/web_check.sh" browser_test.js "$@"
