#!/usr/bin/env bash
# Installs what the tests need (Debian 12), then builds and runs every test in three
# configurations: plain, AddressSanitizer + UndefinedBehaviorSanitizer, and one-slot caches.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev swi-prolog-nox graphviz libbdd-dev

jobs=$(nproc)
run() {  # run DIR CMAKE-ARGS...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DBDDS_TESTS=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}
run build-tiny -DBDDS_COMPUTED_TABLE_SIZE=1 -DBDDS_BENCH=OFF
run build-asan -DBDDS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DBDDS_BENCH=OFF
run build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Last: the 32-bit Windows artifact, cross-built and run under wine.
bash tools/windows-test.sh
