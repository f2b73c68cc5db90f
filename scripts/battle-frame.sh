#!/usr/bin/env bash
# The cost of a battle frame as a player on a low-end machine would see it: the bot plays one
# battle in a 540 x 960 window under the software renderer (Xvfb + llvmpipe) on two cores,
# and the frame work (start of frame to swap, the frame cap's sleep left out) and draw calls
# of each stretch of frames are printed beside the 16.7 ms budget, then the battle's mean,
# 95th percentile and worst frame.
#
#   scripts/battle-frame.sh [--seed S] [--frames N] [--skip N] [--cores LIST] [--screenshot FILE]
#
# The summary line counts the frames after the first SKIP (default 300: the bot is in the
# battle by then; the frames before draw the home view and load the arena).
# The window shows the last frame in FILE (default build/test-artifacts/battle-frame.png):
# with the same seed and frame count the picture is the same from run to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TUOLUO_BUILD_DIR:-$root/build}"
seed=7
frames=1500
cores=0,1
skip=300
shot="$build/test-artifacts/battle-frame.png"
while [[ $# -gt 0 ]]; do
    case "$1" in
    --seed) seed=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --skip) skip=$2; shift 2 ;;
    --screenshot) shot=$2; shift 2 ;;
    *) echo "usage: $0 [--seed S] [--frames N] [--skip N] [--cores LIST] [--screenshot FILE]" >&2
        exit 2 ;;
    esac
done
game="$build/bin/tuoluo"
[[ -x "$game" ]] || { echo "no $game: build first (./test or scripts/build.sh)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (package xvfb)" >&2; exit 2; }
mkdir -p "$(dirname "$shot")"
data=$(mktemp -d)
log="$data/run.log"
trap 'rm -rf "$data"' EXIT
stretch=60

# One report line a frame, gathered into stretches here, so the percentile is of frames.
# A screen taller than the window, so the window opens at its full 540 x 960.
TUOLUO_FRAME_REPORT=1 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x1100x24 -nolisten tcp" \
    taskset -c "$cores" "$game" --bot --battles 1 --seed "$seed" --frames "$frames" \
    --data-dir "$data/player" --log-file "$log" --screenshot "$shot" >/dev/null 2>&1 || true

grep -q "renderer" "$log" || { echo "the window did not open:" >&2; tail -5 "$log" >&2; exit 1; }
grep -o "Window .*" "$log" | head -1
echo "cores $cores, seed $seed, $frames frames, $stretch frames a line; budget 16.7 ms"
grep -o "Frame report: .*" "$log" | awk -v budget=16.7 -v skip="$skip" -v stretch="$stretch" '
    function line(first, last) {
        printf "frames %5d-%5d  work mean %6.2f ms  worst %6.2f ms  draw calls %6.1f (max %d)\n",
            first, last, sum / cnt, worst, calls / cnt, maxc
        sum = 0; cnt = 0; worst = 0; calls = 0; maxc = 0
    }
    {
        for (i = 1; i <= NF; ++i) {
            if ($i == "mean" && $(i - 1) == "work") work = $(i + 1)
            if ($i == "calls") { dc = $(i + 2); sub(",", "", dc) }
        }
        n++; sum += work; cnt++; calls += dc
        if (work > worst) worst = work
        if (dc + 0 > maxc) maxc = dc + 0
        if (n > skip) { k++; works[k] = work; all += work; draws += dc; if (work > top) top = work }
        if (n % stretch == 0) line(n - stretch + 1, n)
    }
    END {
        if (n == 0) { print "no frame report in the log"; exit 1 }
        if (cnt > 0) line(n - cnt + 1, n)
        if (k == 0) { print "no frames after the first " skip; exit 1 }
        # 95th percentile, nearest rank.
        for (i = 2; i <= k; ++i) {
            v = works[i]
            for (j = i - 1; j >= 1 && works[j] > v; --j) works[j + 1] = works[j]
            works[j + 1] = v
        }
        r = int(0.95 * k + 0.999999); if (r < 1) r = 1
        printf "battle: %d frames, work mean %.2f ms, p95 %.2f ms, worst %.2f ms, draw calls %.1f (budget %s ms: %s)\n",
            k, all / k, works[r], top, draws / k, budget, (all / k <= budget ? "fits" : "over")
    }'
echo "screenshot $shot"
