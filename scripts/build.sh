#!/usr/bin/env bash
# Shared set-up for ./run and ./test: packages, configure, build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="${TUOLUO_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
    # clang: GCC 12 destroys temporaries of a co_yield expression twice, and the frame loop
    # runs on coroutines.
    CC="${CC:-clang}" CXX="${CXX:-clang++}" \
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithAssert >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
