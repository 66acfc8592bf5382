#!/bin/bash
# Our benchmarks side by side with the Godot 3 peer, interleaved on one core.
# Usage: scripts/bench-peer.sh PEER_DIR [REPS] [CORE]
#   PEER_DIR  the peer's folder (its run.sh, bench/ and startup/); it is copied, never written to
#   REPS      interleaved rounds (default 5); CORE the core to pin every run to (default the last)
# Needs a release build (cmake --preset release && cmake --build --preset release), godot3-server
# and GNU time. Prints the min/median/max of each figure over the rounds.
set -eu
cd "$(dirname "$0")/.."
peer=${1:?usage: scripts/bench-peer.sh PEER_DIR [REPS] [CORE]}
reps=${2:-5}
core=${3:-$(($(nproc) - 1))}
game=build/release/tinyband
bench=build/release/bench/tinyband_bench
for need in "$game" "$bench"; do [ -x "$need" ] || { echo "missing $need: build the release preset" >&2; exit 2; }; done
command -v godot3-server >/dev/null || { echo "missing godot3-server" >&2; exit 2; }
type -P time >/dev/null || { echo "missing GNU time" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$peer/bench" "$peer/startup" "$tmp/"
chmod -R u+w "$tmp"
pin() { taskset -c "$core" "$@"; }
samples=$tmp/samples

# Whole-process wall time (ns clock around GNU time) and peak RSS of one command.
process() {  # name, command...
  local name=$1 s e
  shift
  s=$(date +%s%N)
  pin env time -v -o "$tmp/tv" "$@" >"$tmp/out" 2>"$tmp/err" || true
  e=$(date +%s%N)
  awk -v n="$name" -v ns=$((e - s)) '/Maximum resident set size/ {
    printf "%s wall_ms=%.1f rss_mib=%.1f\n", n, ns / 1e6, $NF / 1024 }' "$tmp/tv" >>"$samples"
}

godot() {  # name, godot arguments...
  local name=$1 line
  shift
  pin godot3-server --path "$tmp/bench" --fixed-fps 60 "$@" >"$tmp/out" 2>"$tmp/err" || { echo "godot failed: $*" >&2; exit 1; }
  line=$(grep -m1 '^BENCH ' "$tmp/out") || { echo "godot printed no BENCH line: $*" >&2; exit 1; }
  echo "godot-$name ${line#BENCH }" >>"$samples"
}

# One line per benchmark: real and CPU time per iteration in its own unit, and its counters.
ours() {
  pin "$bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null | awk -F, '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $1 ~ /^"BM_/ {
      name = $1; gsub(/"/, "", name); gsub(/[^A-Za-z0-9_]/, "_", name)
      line = "ours-" name " time_" $col["time_unit"] "=" $col["real_time"] " cpu_" $col["time_unit"] "=" $col["cpu_time"]
      for (k in col) {
        if (k ~ /^(name|iterations|real_time|cpu_time|time_unit|bytes_per_second|items_per_second|label|error_occurred|error_message)$/ || $col[k] == "") continue
        counter = k
        gsub(/"/, "", counter)
        line = line " " counter "=" $col[k]
      }
      print line
    }' >>"$samples"
}

pin godot3-server --path "$tmp/bench" -s gen_scene.gd >/dev/null 2>&1
echo "# $(godot3-server --version 2>/dev/null); core $core of $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'); load $(cut -d' ' -f1-3 /proc/loadavg)"
session=bench/sessions/every_mode.json
for rep in $(seq "$reps"); do
  echo "round $rep/$reps" >&2
  process godot-startup godot3-server --path "$tmp/startup"
  process ours-startup "$game" --headless --until 0.016
  godot frame-wait-1k -s frame.gd --mode=wait --nodes=1000
  godot frame-timer-1k -s frame.gd --mode=timer --nodes=1000
  ours 'BM_IdleFrameWithWaitingRoutines|BM_RoutineResumption'
  godot resume-timer0-10k -s resume.gd --wait=timer0 --n=10000
  godot instance-1k -s instance.gd
  ours 'BM_SceneChange|BM_SceneReenter|BM_LoadSceneFile'
  process ours-replay-85s "$game" --headless --script "$session" --seed 5 --until 85
  process ours-replay-300s "$game" --headless --script bench/sessions/five_minutes.json --seed 5 --until 300
  # One run per set of counters: the CSV output holds one set.
  ours 'BM_SteadyFrameAllocations'
  ours 'BM_DrawMusicStage'
  ours 'BM_StartToFirstFrame'
  ours 'BM_FramesWithSlowStorage'
done

awk -v reps="$reps" '
{
  if (!($1 in seen)) { seen[$1] = 1; names[++nn] = $1 }
  for (i = 2; i <= NF; i++) {
    split($i, kv, "=")
    k = $1 SUBSEP kv[1]
    if (!(k in cnt)) keys[$1, ++nk[$1]] = kv[1]
    vals[k, ++cnt[k]] = kv[2] + 0
  }
}
END {
  printf "# min/median/max over %d interleaved rounds\n", reps
  for (n = 1; n <= nn; n++) {
    name = names[n]
    line = sprintf("%-50s", name)
    for (j = 1; j <= nk[name]; j++) {
      k = name SUBSEP keys[name, j]
      c = cnt[k]
      for (i = 1; i <= c; i++) a[i] = vals[k, i]
      for (i = 2; i <= c; i++) { v = a[i]; for (m = i - 1; m >= 1 && a[m] > v; m--) a[m + 1] = a[m]; a[m + 1] = v }
      med = (c % 2) ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2
      line = line sprintf("  %s %.4g/%.4g/%.4g", keys[name, j], a[1], med, a[c])
    }
    print line
  }
}' "$samples"
