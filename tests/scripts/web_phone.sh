#!/usr/bin/env bash
# The site on an emulated phone, played with the touch controls, in headless
# Chromium (tests/web/phone_touch_test.js); skips as tests/support/web_check.sh says.
exec bash "$(pwd)/tests/support/web_check.sh" phone_touch_test.js "$@"
