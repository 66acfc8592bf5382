#!/usr/bin/env bash
# Builds the web version and plays it in a real browser (Debian's Chromium, headless, driven by
# Playwright from npm) against scripts/run-web.sh's server. Part of scripts/test.sh, which tests
# the quick build (scripts/build-web.sh --quick); `test-web.sh --release` tests build/web/.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") bash scripts/build-web.sh --quick; export TINYBAND_WEB_DIR=build/web-quick ;;
  --release) bash scripts/build-web.sh; export TINYBAND_WEB_DIR=build/web ;;
  *) echo "usage: scripts/test-web.sh [--release]" >&2; exit 2 ;;
esac
cd tests/web
# The lock file pins playwright-core; it drives the system's Chromium and downloads no browser.
npm ci --no-audit --no-fund --loglevel=error
exec node --test browser_test.mjs
