#!/usr/bin/env bash
# Builds the game for web browsers into build/web/: the page, tinyband.js, tinyband.wasm and the
# packed assets (tinyband.data). The first run on a machine also builds the SDL2 family for the
# web from Debian's source packages into ~/.cache/tinyband/ (minutes); later runs reuse it.
# `build-web.sh --quick` builds the same game into build/web-quick/ at -O1 without link-time
# optimisation: larger and slower, built in less time, for the browser test.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=web
case "${1:-}" in
  "") ;;
  --quick) preset=web-quick ;;
  *) echo "usage: scripts/build-web.sh [--quick]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh web
# emcc's JavaScript optimiser needs Debian's node modules (acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
TINYBAND_WEB_DEPS="$(bash scripts/web/build-deps.sh)"
export TINYBAND_WEB_DEPS
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${TINYBAND_JOBS:-$(nproc)}"
echo "build-web: the game is in build/$preset/; scripts/run-web.sh serves it"
