#!/usr/bin/env bash
# Installs what is missing, builds the debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors for our code) and runs every test
# through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/install-deps.sh"

build="$root/build/debug"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON
cmake --build "$build" --parallel

jobs="$(nproc 2>/dev/null || echo 4)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Rendered tests draw on Mesa's software rasteriser through SDL's offscreen driver.
export LIBGL_ALWAYS_SOFTWARE=1
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "$@"
