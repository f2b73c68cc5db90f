#!/usr/bin/env bash
# Warm start of a headless run, side by side with a bare `tuoluo --help` and a plain C program
# that does nothing, all in the same run so they share the machine's state. The headless run
# is the least that still starts the engine and the framework: a Lua file that exits as soon
# as the framework is up. Untimed warm-up runs first fill the page cache and unpack the data
# folder; then the three are started in turn RUNS times, and the medians are printed with the
# number of shared objects each one loads (the dynamic loader's own record, LD_DEBUG=files).
#
#   scripts/headless-start.sh [--runs N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TUOLUO_BUILD_DIR:-$root/build}"
runs=21
while [[ $# -gt 0 ]]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
    esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "--runs takes a positive number" >&2; exit 2; }
game="$build/bin/tuoluo"
bare="$build/bin/bench_bare_process"
for f in "$game" "$bare"; do
    [[ -x "$f" ]] || { echo "no $f: build first (./test or scripts/build.sh)" >&2; exit 2; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo 'os.exit(0)' >"$scratch/exit.lua"

names=(headless help bare)
commands=(
    "$game --headless --fixed-dt --lua $scratch/exit.lua --data-dir $scratch/data"
    "$game --help"
    "$bare"
)

run_quiet() { $1 >/dev/null 2>&1; }

for i in 0 1 2; do
    for _ in 1 2 3; do run_quiet "${commands[$i]}" || true; done
    # The headless run must really start; a failure here would time an error path.
    run_quiet "${commands[$i]}" || { echo "${names[$i]} fails: ${commands[$i]}" >&2; exit 1; }
done

declare -A times
for _ in $(seq 1 "$runs"); do
    for i in 0 1 2; do
        start=$EPOCHREALTIME
        run_quiet "${commands[$i]}"
        end=$EPOCHREALTIME
        # Microseconds, from the shell's clock (the same process overhead for all three).
        times[$i]+="$(( (${end/./} - ${start/./}) )) "
    done
done

median_ms() {
    tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {
        m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.2f", m / 1000 }'
}

objects() {
    rm -f "$scratch"/ld.*
    LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/ld" $1 >/dev/null 2>&1 || true
    cat "$scratch"/ld.* | grep -o 'file=[^ ]*' | sort -u | wc -l
}

printf "%-10s %12s %10s   %s\n" "start" "median ms" "objects" "command"
for i in 0 1 2; do
    printf "%-10s %12s %10s   %s\n" "${names[$i]}" "$(median_ms "${times[$i]}")" \
        "$(objects "${commands[$i]}")" "${commands[$i]//$scratch/\$TMP}"
done
echo "($runs runs each, interleaved; warm: page cache filled, data folder unpacked)"
