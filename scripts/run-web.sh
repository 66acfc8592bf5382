#!/usr/bin/env bash
# Serves build/web/ (made by scripts/build-web.sh) on this machine only and prints its address.
# `run-web.sh --port 0` takes any free port; the first line printed is the address.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/web/tinyband.wasm ]; then
  echo "run-web: build/web/ has no game yet; run scripts/build-web.sh first" >&2
  exit 2
fi
exec python3 scripts/web/serve.py --dir build/web "$@"
