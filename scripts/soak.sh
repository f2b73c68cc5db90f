#!/usr/bin/env bash
# Soak run: the bot plays N battles in one headless process (tuoluo --headless --bot
# --battles N); every 100 battles, and after the last, the process's resident memory is
# printed. Fails when the game exits non-zero, plays fewer battles, logs an error line, or its
# memory keeps growing (past the warm-up, more than 5 % or 4 MiB, whichever is larger).
#
# usage: scripts/soak.sh N [SEED]
#   TUOLUO_EXE=path/to/tuoluo  run that executable instead of building and using build/bin/tuoluo
# The battle lines go to build/soak/battles.jsonl, the game's log to build/soak/game.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
battles=${1:?usage: scripts/soak.sh N [SEED]}
seed=${2:-1}
[[ "$battles" =~ ^[1-9][0-9]*$ ]] || { echo "soak: N must be a positive number" >&2; exit 2; }

build="${TUOLUO_BUILD_DIR:-$root/build}"
if [[ -z "${TUOLUO_EXE:-}" ]]; then
    "$root/scripts/build.sh"
    TUOLUO_EXE="$build/bin/tuoluo"
fi
out="$build/soak"
mkdir -p "$out"
data=$(mktemp -d "${TMPDIR:-/tmp}/tuoluo-soak.XXXXXX")
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$data"
}
trap cleanup EXIT

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }

echo "soak: $battles battles, seed $seed, $TUOLUO_EXE"
printf '%8s %12s %6s %6s\n' battles "rss KiB" wins losses
: >"$out/battles.jsonl"
coproc GAME { exec "$TUOLUO_EXE" --headless --bot --battles "$battles" --seed "$seed" \
    --data-dir "$data/player" 2>"$out/game.log"; }
pid=$GAME_PID
played=0 wins=0 losses=0
samples=()
while IFS= read -r line <&"${GAME[0]}"; do
    [[ "$line" == "{"* ]] || continue
    echo "$line" >>"$out/battles.jsonl"
    played=$((played + 1))
    if [[ "$line" == *'"result":"win"'* ]]; then wins=$((wins + 1)); else losses=$((losses + 1)); fi
    if ((played % 100 == 0 || played == battles)); then
        rss=$(rss_kib "$pid")
        printf '%8d %12s %6d %6d\n' "$played" "${rss:-exited}" "$wins" "$losses"
        [[ -n "$rss" ]] && samples+=("$rss")
    fi
done
status=0
wait "$pid" || status=$?
pid=""

failed=0
if ((status != 0)); then
    echo "soak: the game exited with status $status" >&2
    failed=1
fi
if ((played != battles)); then
    echo "soak: $played of $battles battles played" >&2
    failed=1
fi
if grep -E '^\[(Error|Exception)\]' "$out/game.log" >"$data/errors"; then
    echo "soak: $(wc -l <"$data/errors") error lines in $out/game.log, the first:" >&2
    head -n 5 "$data/errors" >&2
    failed=1
fi
# Memory: the first sample past the warm-up (200 battles when there are enough) against the last.
if ((${#samples[@]} >= 2)); then
    first=0
    ((${#samples[@]} >= 4)) && first=1
    # The peak, not the last sample: the last one may be taken while the game shuts down.
    base=${samples[$first]} peak=${samples[$first]}
    for s in "${samples[@]:$first}"; do ((s > peak)) && peak=$s; done
    allowed=$((base / 20 > 4096 ? base / 20 : 4096))
    growth=$((peak - base))
    echo "soak: resident memory $base KiB after warm-up, peak $peak KiB (growth $growth KiB, allowed $allowed KiB)"
    if ((growth > allowed)); then
        echo "soak: memory grows" >&2
        failed=1
    fi
fi
if ((failed)); then
    echo "soak: FAILED" >&2
    exit 1
fi
echo "soak: $played battles, $wins won, $losses lost, no error line"
