#!/usr/bin/env bash
# Builds the fuzz preset (clang, -O2, ASan+UBSan, libFuzzer) and runs every fuzz target, or the
# named ones, for SECONDS each, as many at once as there are cores. Seeds come from
# fuzz/corpus/<target>/ (never written); what a run learns is kept in build/fuzz/corpus/<target>/.
# Prints each target's executions per second; exits 1 when a target found a crash, a leak, a hang
# or a broken check (its input is saved in build/fuzz/artifacts/).
# Usage: scripts/fuzz.sh SECONDS [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(scene_file_fuzz script_fuzz pattern_fuzz prefs_fuzz)
fi
# The largest input worth trying: a little above the largest seed of each format.
declare -A max_len=([scene_file_fuzz]=4096 [script_fuzz]=2048 [pattern_fuzz]=2048 [prefs_fuzz]=512)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

out=build/fuzz
mkdir -p "$out/artifacts" "$out/logs"
run() {
  local t=$1
  mkdir -p "$out/corpus/$t"
  "$out/fuzz/$t" "$out/corpus/$t" "fuzz/corpus/$t" -dict="fuzz/$t.dict" -max_len="${max_len[$t]:-4096}" \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" \
    >"$out/logs/$t.log" 2>&1 && echo 0 >"$out/logs/$t.status" || echo "$?" >"$out/logs/$t.status"
}

running=0
for t in "${targets[@]}"; do
  rm -f "$out/logs/$t.status"
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0

printf '%-18s %12s %10s\n' target executions exec/s
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  printf '%-18s %12s %10s\n' "$t" "${units:-?}" "${rate:-?}"
  if [ "$(cat "$out/logs/$t.status" 2>/dev/null)" != 0 ]; then
    failed=1
    echo "--- $t found a problem; the end of $log:"
    tail -40 "$log"
  fi
done
exit "$failed"
