#!/usr/bin/env bash
# Sanitizer runs, before a change lands (too slow for ./test):
#   1. build-asan/: everything built with AddressSanitizer + UndefinedBehaviorSanitizer, every
#      test run there, then each fuzz target fuzzed for FUZZ_SECONDS (default 60).
#   2. build-tsan/: the socket, web, ads and cloud tests built and run with ThreadSanitizer.
# Exits non-zero when any sanitizer reports or any test fails; the reports are in the ctest
# output and in build-*/Testing/Temporary/LastTest.log.
#
# usage: scripts/sanitize.sh [asan|tsan|all] [ctest arguments...]
#   scripts/sanitize.sh asan -R 'ormek\.'     only the framework's tests under ASan + UBSan
#   FUZZ_SECONDS=0 scripts/sanitize.sh        skip the long fuzzing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
[[ $# -gt 0 ]] && shift
case "$what" in asan | tsan | all) ;; *)
    echo "usage: scripts/sanitize.sh [asan|tsan|all] [ctest arguments...]" >&2
    exit 2
    ;;
esac
"$root/scripts/deps.sh"
jobs=${SANITIZE_JOBS:-$(nproc)}
supp="$root/scripts/sanitize"
status=0

# configure DIR FLAGS: a clang build of the project with FLAGS on every compile and link.
configure() {
    local dir=$1 flags=$2
    CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithAssert \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
}

# The ctest names of the windowed tests (run through with-display.sh), as a ctest pattern.
windowed_tests() {
    ctest --test-dir "$1" --show-only=json-v1 | python3 -c '
import json, re, sys
names = [t["name"] for t in json.load(sys.stdin)["tests"]
         if any("with-display.sh" in part for part in t.get("command") or [])]
print("^(" + "|".join(re.escape(n) for n in names) + ")$" if names else "^$")
'
}

# The ctest names of the tests whose executable is one of the given ones.
tests_of() {
    local dir=$1
    shift
    ctest --test-dir "$dir" --show-only=json-v1 | python3 -c '
import json, os, re, sys
wanted = set(sys.argv[1:])
names = [t["name"] for t in json.load(sys.stdin)["tests"]
         if t.get("command") and os.path.basename(t["command"][0]) in wanted]
print("^(" + "|".join(re.escape(n) for n in names) + ")$" if names else "^$")
' "$@"
}

run_asan() {
    local dir="$root/build-asan"
    echo "== ASan + UBSan build in $dir"
    # clang 14 cannot emit the function-type check of UBSan in coroutines ("Cannot represent
    # a difference across sections"), so that one check is left out.
    configure "$dir" "-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
    # Test discovery runs the test executables during the build: no leak reports there.
    ASAN_OPTIONS=detect_leaks=0 cmake --build "$dir" -j"$jobs"
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_init_order=1:detect_stack_use_after_return=0"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
    echo "== ASan + UBSan tests"
    # The install checks measure the installed size, which sanitized code does not keep to.
    # Windowed tests load the GL driver, which leaks and is unloaded before the leak check can
    # name it: they run in a second pass without the leak check (every other check stays on).
    local windowed
    windowed=$(windowed_tests "$dir")
    (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900 \
        -E "^install\.|$windowed" "$@") || status=1
    echo "== ASan + UBSan windowed tests, without the leak check"
    (cd "$dir" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure \
        -j"$jobs" --timeout 900 -R "$windowed" "$@") || status=1

    local seconds=${FUZZ_SECONDS:-60}
    if ((seconds > 0)); then
        for fuzzer in "$dir"/tests/fuzz/*Fuzz; do
            [[ -x "$fuzzer" ]] || continue
            local name
            name=$(basename "$fuzzer")
            echo "== fuzzing $name for ${seconds}s"
            mkdir -p "$dir/tests/fuzz/corpus/$name"
            "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
                -print_final_stats=1 -artifact_prefix="$dir/tests/fuzz/" \
                "$dir/tests/fuzz/corpus/$name" "$root/tests/fuzz/corpus/$name" 2>&1 |
                tail -n 25 || status=1
        done
    fi
}

run_tsan() {
    local dir="$root/build-tsan"
    # Socket clients, web requests and downloads, the advertising module's worker, and the cloud
    # server with its clients.
    local targets=(test_engine_net test_ormek_Modules_ServiceModule test_ormek_Modules_WebServiceModule
        test_ormek_Modules_DownloadModule test_ormek_Modules_AdmobModule test_ormek_Modules_FirebaseModule
        test_ormek_Modules_GoogleSignInModule test_sdk_firebase test_sdk_googlesignin test_tools_cloud
        tuoluo-cloud)
    echo "== TSan build in $dir"
    configure "$dir" "-fsanitize=thread -g"
    cmake --build "$dir" -j"$jobs" --target "${targets[@]}"
    export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
    echo "== TSan tests"
    local pattern
    pattern=$(tests_of "$dir" "${targets[@]}")
    (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900 -R "$pattern" "$@") || status=1
}

[[ "$what" == tsan ]] || run_asan "$@"
[[ "$what" == asan ]] || run_tsan "$@"
if ((status == 0)); then echo "sanitize: clean"; else echo "sanitize: FAILED" >&2; fi
exit $status
