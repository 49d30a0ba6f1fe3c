#!/usr/bin/env bash
# The site served from a sub-path by web/serve.js with its compressed copies,
# installable and played offline, in headless Chromium
# (tests/web/offline_install_test.js); skips as tests/support/web_check.sh says.
exec bash "$(pwd)/tests/support/web_check.sh" offline_install_test.js "$@"
