#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test through CTest twice: in the
# debug build with AddressSanitizer and UndefinedBehaviorSanitizer, and in the release
# build, so that nothing passes only because the sanitizers change memory reuse or timing.
# Warnings in our own code are errors in both. Both suites always run; the script fails
# when either build or either suite fails. Extra arguments go to both CTest runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/install-deps.sh"

# QX_JOBS caps the build and test parallelism on a shared machine.
jobs="${QX_JOBS:-$(nproc 2>/dev/null || echo 4)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Rendered tests draw on Mesa's software rasteriser through SDL's offscreen driver.
export LIBGL_ALWAYS_SOFTWARE=1

# suite <name> <build folder> <cmake options...>: configures, builds and runs one suite.
suite() {
    local name="$1" build="$2"
    shift 2
    echo "== $name suite ($build)"
    rm -f "$build/Testing/Temporary/LastTestsFailed.log"
    cmake -S "$root" -B "$build" -G Ninja -DQX_WERROR=ON "$@" &&
        cmake --build "$build" --parallel "$jobs" &&
        ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "${ctest_args[@]}"
}

ctest_args=("$@")
failed=()
suite debug "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON || failed+=(debug)
suite release "$root/build/release-tests" -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF || failed+=(release)

if [ ${#failed[@]} -ne 0 ]; then
    # A CI log may show only its end: name what failed there, not only far above.
    for name in "${failed[@]}"; do
        build="$root/build/debug"
        [ "$name" = release ] && build="$root/build/release-tests"
        list="$build/Testing/Temporary/LastTestsFailed.log"
        if [ -s "$list" ]; then
            echo "tools/test.sh: the $name suite's failed tests:" >&2
            sed 's/^/    /' "$list" >&2
            # From each failed test's own section of the log: each failure with the lines
            # that explain it, and the first frames of a sanitizer's report, which name
            # the faulting code.
            awk -v list="$list" '
                BEGIN { while ((getline l < list) > 0) { split(l, f, ":"); failed[f[1]] = 1 } }
                /^[0-9]+\/[0-9]+ Testing: / { split($1, n, "/"); on = (n[1] in failed); frames = 0
                    if (on) print "  " $0; next }
                on && / end time: / { on = 0; next }
                on && /: Failure$/ { print; after = 8; next }
                on && after > 0 { print; after--; next }
                on && /Sanitizer|Tracer caught|runtime error|Timeout|Exception/ { print; next }
                on && /^ *#[0-9]+ 0x/ && frames < 12 { frames++; print }
            ' "$build/Testing/Temporary/LastTest.log" 2>/dev/null | head -n 120 | sed 's/^/    /' >&2 || true
        else
            echo "tools/test.sh: the $name suite failed before its tests (configure, build or CTest)" >&2
        fi
    done
    echo "tools/test.sh: the ${failed[*]} suite failed" >&2
    exit 1
fi
