#!/usr/bin/env bash
# Builds a Release version and starts the program with its default data folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVILDO_BUILD_TESTS=OFF
cmake --build "$root/build/release" --target vildo
exec "$root/build/release/vildo" "$@"
