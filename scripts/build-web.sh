#!/usr/bin/env bash
# Builds the game for web browsers into build/web/: the page, tinyband.js, tinyband.wasm and the
# packed assets (tinyband.data). The first run on a machine also builds the SDL2 family for the
# web from Debian's source packages into ~/.cache/tinyband/ (several minutes); later runs reuse it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh web
# emcc's JavaScript optimiser needs Debian's node modules (acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
TINYBAND_WEB_DEPS="$(bash scripts/web/build-deps.sh)"
export TINYBAND_WEB_DEPS
cmake --preset web >/dev/null
cmake --build --preset web -j "${TINYBAND_JOBS:-$(nproc)}"
echo "build-web: the game is in build/web/; scripts/run-web.sh serves it"
