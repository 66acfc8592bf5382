#!/usr/bin/env bash
# Builds the release preset and starts the game in a window; extra arguments go to tinyband.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tinyband
exec ./build/release/tinyband "$@"
