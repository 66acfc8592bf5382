#!/usr/bin/env bash
# Builds the dev preset (debug, ASan+UBSan, warnings as errors) and runs every test, then builds
# the web version (the quick build) and plays it in a real browser (scripts/test-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
ctest --preset dev
bash scripts/test-web.sh
