#!/usr/bin/env bash
# Builds the Release program and its Debian package: build/package/vildo_<version>_<arch>.deb.
# Install it with `sudo apt-get install ./build/package/vildo_<version>_<arch>.deb`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/package"
"$root/scripts/deps.sh" --package

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVILDO_BUILD_TESTS=OFF -DVILDO_BUILD_BENCH=OFF \
    -DVILDO_PACKAGE=ON
cmake --build "$build"
rm -f "$build"/vildo_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/vildo_*.deb
