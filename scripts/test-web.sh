#!/usr/bin/env bash
# Builds the web version and plays it in a real browser (Debian's Chromium, headless, driven by
# Playwright from npm) against scripts/run-web.sh's server. Part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
cd tests/web
# The lock file pins playwright-core; it drives the system's Chromium and downloads no browser.
npm ci --no-audit --no-fund --loglevel=error
exec node --test browser_test.mjs
