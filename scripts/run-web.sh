#!/usr/bin/env bash
# Serves build/web/ (made by scripts/build-web.sh) on this machine only and prints its address.
# `run-web.sh --port 0` takes any free port; the first line printed is the address.
# TINYBAND_WEB_DIR=build/web-quick serves the quick build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${TINYBAND_WEB_DIR:-build/web}"
if [ ! -f "$dir/tinyband.wasm" ]; then
  echo "run-web: $dir/ has no game yet; run scripts/build-web.sh first" >&2
  exit 2
fi
exec python3 scripts/web/serve.py --dir "$dir" "$@"
