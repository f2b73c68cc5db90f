#!/usr/bin/env bash
# Windowed start to the first drawn frame: runs `tuoluo --frames 1` in a window under the
# software renderer (Xvfb + llvmpipe) RUNS times on one display and prints, per run, the
# whole run's wall time and the game's own figures (window asked for -> first frame shown,
# and the first frame's work).
#
#   scripts/first-frame.sh [--runs N] [--cores LIST]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TUOLUO_BUILD_DIR:-$root/build}"
runs=5
cores=0,1
while [[ $# -gt 0 ]]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--cores LIST]" >&2; exit 2 ;;
    esac
done
game="$build/bin/tuoluo"
[[ -x "$game" ]] || { echo "no $game: build first (./test or scripts/build.sh)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (package xvfb)" >&2; exit 2; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cat >"$data/runs.sh" <<INNER
#!/usr/bin/env bash
set -u
for i in \$(seq 1 $runs); do
    rm -rf "$data/player"
    start=\$(date +%s%N)
    TUOLUO_FRAME_REPORT=1 taskset -c "$cores" "$game" --frames 1 --fixed-dt \
        --data-dir "$data/player" --log-file "$data/run\$i.log" >/dev/null 2>&1
    end=\$(date +%s%N)
    first=\$(grep -o "First frame: .*" "$data/run\$i.log" || echo "First frame: none")
    printf "run %d: %6.1f ms wall; %s\n" "\$i" "\$(( (end - start) / 1000 ))e-3" "\$first"
done
INNER
chmod +x "$data/runs.sh"
LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x1100x24 -nolisten tcp" "$data/runs.sh"
