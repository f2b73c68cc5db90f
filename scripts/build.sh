#!/usr/bin/env bash
# Shared set-up for ./run and ./test: packages, configure, build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="${TUOLUO_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithAssert >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
