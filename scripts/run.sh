#!/usr/bin/env bash
# Builds a Release version and starts the program with its default data folder.
# --demo starts it instead on a demo shop in build/demo (made once by the shop generator, a month of sales),
# with its own data and settings folders: the real data folder is never touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo=0
if [[ "${1:-}" == "--demo" ]]; then
    demo=1
    shift
fi
"$root/scripts/deps.sh"
if (( demo == 0 )); then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVILDO_BUILD_TESTS=OFF
    cmake --build "$root/build/release" --target vildo
    exec "$root/build/release/vildo" "$@"
fi

cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVILDO_BUILD_TESTS=OFF \
    -DVILDO_BUILD_BENCH=ON
cmake --build "$root/build/release" --target vildo vildo_shop
demo="$root/build/demo"
# The program keeps its data in "Вилдо" under the data home; the demo gets a data home of its own.
data="$demo/data/Вилдо"
if [[ ! -f "$data/vildo.db" ]]; then
    rm -rf "$demo"
    mkdir -p "$data"
    "$root/build/release/bench/vildo_shop" --small "$data" > "$demo/shop.txt"
fi
cat "$demo/shop.txt"
echo "Демо-магазин: $data (чтобы начать заново, удалите $demo)"
export XDG_DATA_HOME="$demo/data"
export XDG_CONFIG_HOME="$demo/config"
exec "$root/build/release/vildo" "$@"
