#!/usr/bin/env bash
# Installs what is missing, builds the release build, writes the data folder beside the
# executable and starts the program from there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF
cmake --build "$build" --parallel
cmake --build "$build" --target content

cd "$build/bin"
exec ./quarvelind
