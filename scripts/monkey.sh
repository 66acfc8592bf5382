#!/usr/bin/env bash
# Plays EVENTS monkey events shared among SEEDS headless runs of the dev build (ASan+UBSan), each
# from a fresh install with a data folder of its own, as many at once as there are cores. Prints
# each run's summary line and the totals; fails when a run broke an invariant, logged an error or
# crashed (its output stays in build/dev/monkey/).
# Usage: scripts/monkey.sh EVENTS [SEEDS]
set -euo pipefail
cd "$(dirname "$0")/.."

events=${1:?usage: scripts/monkey.sh EVENTS [SEEDS]}
seeds=${2:-$(nproc)}
per=$(((events + seeds - 1) / seeds))

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target tinyband

out=build/dev/monkey
rm -rf "$out"
mkdir -p "$out"
start=$(date +%s)
seq 1 "$seeds" | xargs -P "$(nproc)" -I{} sh -c \
  "build/dev/tinyband --headless --monkey $per --seed {} --data-dir $out/data-{} >$out/{}.log 2>&1; echo \$? >$out/{}.status"
elapsed=$(($(date +%s) - start))

failed=0
for s in $(seq 1 "$seeds"); do
  line=$(grep '^monkey: ' "$out/$s.log" || true)
  status=$(cat "$out/$s.status")
  echo "seed $s: ${line:-no summary} (status $status)"
  if [ "$status" != 0 ] || ! echo "$line" | grep -q ' 0 error lines$'; then
    failed=1
    echo "--- seed $s, the end of $out/$s.log:"
    tail -20 "$out/$s.log"
  fi
done
cat "$out"/*.log | awk -v elapsed="$elapsed" '/^monkey: / {
    e += $2; f += $4; g += $6; n += 1 }
  END { printf "total: %d events, %d frames, %.0f game seconds in %d runs, %d s (%.0f events a second)\n",
        e, f, g, n, elapsed, (elapsed > 0 ? e / elapsed : e) }'
exit "$failed"
