#!/bin/bash
# The game's frames in a real window on a virtual display (Xvfb): a scripted session through every
# mode with its scene changes (both music stages with characters dragged on, balloons, keyboard,
# volume, a coloring picture finished and kept), measured by the runner's --frame-stats (each
# frame's main-thread CPU and wall time) and GNU time (peak memory).
# Usage: scripts/bench-window.sh [ROUNDS] [CORES]
#   ROUNDS  sessions to play, one after another (default 3); each takes its game time in real time
#   CORES   the cores the game is pinned to, as taskset takes them (default the last two); Xvfb
#           runs on the core before them
# Settings from the environment: SESSION (default bench/sessions/window.json, about 130 s;
# bench/sessions/window_stage.json is the menu to a played music stage), SCREEN (the game's
# screen, default 1080x1920), XVFB_DISPLAY (a display number for Xvfb, default the first free one),
# and whatever SDL and Mesa read (SDL_RENDER_DRIVER=opengl with
# LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe draws through OpenGL on the CPU).
# Needs a release build (cmake --preset release && cmake --build --preset release --target tinyband),
# Xvfb, GNU time and python3. Prints each round's figures, then the median (min-max) of the rounds.
set -eu
cd "$(dirname "$0")/.."
rounds=${1:-3}
n=$(nproc)
cores=${2:-$((n > 2 ? n - 2 : 0)),$((n - 1))}
session=${SESSION:-bench/sessions/window.json}
screen=${SCREEN:-1080x1920}
game=build/release/tinyband
[ -x "$game" ] || { echo "missing $game: build the release preset" >&2; exit 2; }
for need in Xvfb python3; do command -v "$need" >/dev/null || { echo "missing $need" >&2; exit 2; }; done
type -P time >/dev/null || { echo "missing GNU time" >&2; exit 2; }

tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# A display a little larger than the screen, so that the window shows it at its own size.
w=${screen%x*} h=${screen#*x}
first=${cores%%[,-]*}
taskset -c "$((first > 0 ? first - 1 : 0))" Xvfb ${XVFB_DISPLAY:+:$XVFB_DISPLAY} -displayfd 3 -nolisten tcp -screen 0 "$((w * 10 / 9 + 16))x$((h * 10 / 9 + 16))x24" \
  3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$tmp/display")

echo "# $session at $screen, cores $cores of $n, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//');" \
  "load $(cut -d' ' -f1-3 /proc/loadavg); SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-} GALLIUM_DRIVER=${GALLIUM_DRIVER:-}"
for round in $(seq "$rounds"); do
  dir=$tmp/round$round
  mkdir -p "$dir"
  # Offline: a window's internet check would ask the real internet, and the session's picture
  # is the one the seed draws offline.
  taskset -c "$cores" env time -f %M -o "$dir/rss" "$game" --offline --screen "$screen" --data-dir "$dir/data" \
    --script "$session" --trace "$dir/trace.jsonl" --frame-stats "$dir/stats.json" >"$dir/out" 2>&1 ||
    { echo "round $round failed:" >&2; cat "$dir/out" >&2; exit 1; }
done

python3 - "$tmp" "$rounds" <<'EOF'
import json, statistics, sys
tmp, rounds = sys.argv[1], int(sys.argv[2])
rows = []
for r in range(1, rounds + 1):
    d = f"{tmp}/round{r}"
    s = json.load(open(f"{d}/stats.json"))
    trace = [json.loads(l) for l in open(f"{d}/trace.jsonl")]
    scenes = [l["scene"] for l in trace if "scene" in l]
    saved = sum(1 for l in trace if l.get("analytics") == "PictureSaved")
    logs = [l for l in trace if l.get("level") == "info" and "drawing with" in l.get("log", "")]
    rss = int(open(f"{d}/rss").read().split()[-1]) / 1024
    c, wl, at = s["cpuMs"], s["wallMs"], s["atSceneChanges"]
    row = {"frames": s["frames"], "cpu max": c["max"], "cpu p99": c["p99"], "cpu median": c["median"],
           "wall max": wl["max"], "wall p99": wl["p99"], "wall median": wl["median"],
           "cpu max at scene changes": at["cpuMs"].get("max", 0), "wall max at scene changes": at["wallMs"].get("max", 0),
           "peak MB": rss}
    rows.append(row)
    print(f"round {r}: {s['frames']} frames, {s['sceneChanges']} scenes ({len(scenes)} in the trace), "
          f"{saved} picture(s) saved, peak {rss:.1f} MB{'; ' + logs[0]['log'] if logs else ''}")
    print(f"  main-thread CPU ms per frame: max {c['max']}, p99 {c['p99']}, median {c['median']}; "
          f"wall: max {wl['max']}, p99 {wl['p99']}, median {wl['median']}")
    print(f"  the {at['frames']} frames at scene changes (up to {s['sceneChangeFrames']} after a load): "
          f"CPU max {at['cpuMs'].get('max')}, wall max {at['wallMs'].get('max')}")
    for kind in ("Cpu", "Wall"):
        slow = ", ".join(f"{f[kind.lower() + 'Ms']} ms at {f['t']} s in {f['scene']}"
                         f"{'' if f['framesSinceSceneChange'] is None else ' (%d after its load)' % f['framesSinceSceneChange']}"
                         for f in s["slowest" + kind][:4])
        print(f"  slowest by {kind.lower()}: {slow}")
if rounds > 1:
    print(f"over {rounds} rounds, median (min-max):")
    for k in rows[0]:
        v = [row[k] for row in rows]
        print(f"  {k}: {statistics.median(v):.2f} ({min(v):.2f}-{max(v):.2f})")
EOF
