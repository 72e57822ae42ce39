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

# A throwaway PostgreSQL server on a Unix socket in a temporary folder, for the repository's cases on the
# server; initdb refuses to run as root, so the package's postgres user runs it. Stopped and removed on exit.
pg_bin=/usr/lib/postgresql/15/bin
if [ -x "$pg_bin/initdb" ] && [ -z "${VILDO_TEST_PG:-}" ]; then
    pg_dir="$(mktemp -d /tmp/vildo-pg-XXXXXX)"
    as_postgres=()
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres "$pg_dir"
        as_postgres=(runuser -u postgres --)
    fi
    stop_server() {
        "${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
        rm -rf "$pg_dir"
    }
    trap stop_server EXIT
    "${as_postgres[@]}" "$pg_bin/initdb" -D "$pg_dir/data" --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
    # Nothing here must survive a crash, so the server need not wait for the disk.
    "${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
        -o "-k $pg_dir -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start
    export VILDO_TEST_PG="host=$pg_dir user=$("${as_postgres[@]}" id -un) dbname=postgres"
fi

ctest --output-on-failure --timeout 600 -j2
"$root/build/test/bench/vildo_bench" --small
