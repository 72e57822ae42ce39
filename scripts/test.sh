#!/usr/bin/env bash
# Builds everything with the tests and runs the whole suite through ctest, then every benchmark once on a
# small generated shop (a smoke run: nothing is timed or judged).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
# Line tables only: backtraces keep their files and lines, and the build is a fifth faster than with full
# debug information.
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DVILDO_BUILD_TESTS=ON -DVILDO_BUILD_BENCH=ON
cmake --build "$root/build/test"
cd "$root/build/test"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --output-on-failure --timeout 600 -j2
"$root/build/test/bench/vildo_bench" --small
