#!/usr/bin/env bash
# Builds a Release version and starts the program with its default data folder.
# --demo starts it instead on a demo shop in build/demo (made once by the shop generator, a month of sales),
# with its own data and settings folders: the real data folder is never touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
demo=0
if [[ "${1:-}" == "--demo" ]]; then
    demo=1
    shift
fi
"$root/scripts/deps.sh"

# Configures once; after that ninja re-runs CMake by itself when a CMakeLists changes, so a second start only
# builds what changed. The demo needs the shop generator, which is built with the benchmarks.
configure=0
if [[ ! -f "$build/build.ninja" ]]; then
    configure=1
elif (( demo == 1 )) && ! grep -q '^VILDO_BUILD_BENCH:BOOL=ON' "$build/CMakeCache.txt"; then
    configure=1
fi
if (( configure == 1 )); then
    bench=OFF
    if (( demo == 1 )); then bench=ON; fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVILDO_BUILD_TESTS=OFF \
        -DVILDO_BUILD_BENCH="$bench"
fi

if (( demo == 0 )); then
    cmake --build "$build" --target vildo
    exec "$build/vildo" "$@"
fi

cmake --build "$build" --target vildo vildo_shop
demo="$root/build/demo"
# The program keeps its data in "Вилдо" under the data home; the demo gets a data home of its own.
data="$demo/data/Вилдо"
if [[ ! -f "$data/vildo.db" ]]; then
    rm -rf "$demo"
    mkdir -p "$data"
    "$build/bench/vildo_shop" --small "$data" > "$demo/shop.txt"
fi
cat "$demo/shop.txt"
echo "Демо-магазин: $data (чтобы начать заново, удалите $demo)"
export XDG_DATA_HOME="$demo/data"
export XDG_CONFIG_HOME="$demo/config"
exec "$build/vildo" "$@"
