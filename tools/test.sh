#!/usr/bin/env bash
# Installs what the tests need (Debian 12), then builds and runs every test in three
# configurations: plain, AddressSanitizer + UndefinedBehaviorSanitizer, and one-slot caches.
# Then the shell's fuzzer for a minute, the million-goal soak and the memory-exhaustion check.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/apt.sh
apt_get update -qq
apt_get install -y --no-install-recommends g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev swi-prolog-nox graphviz libbdd-dev clang libclang-rt-14-dev clang-format pkgconf

# Every C++ file as .clang-format lays it out.
git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format --dry-run --Werror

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

# The BuDDy differential suite ran in each build above; its size in the plain one:
grep -h '^differential:' build/Testing/Temporary/LastTest.log
# The random goals through swipl and the shell, in the plain build:
grep -h '^swi differential:' build/Testing/Temporary/LastTest.log

# The shell's fuzzer (libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) for a minute,
# after every kept finding; small caches so that their replacement paths are reached too.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBDDS_TESTS=ON -DBDDS_FUZZ=ON -DBDDS_SANITIZE=ON \
    -DBDDS_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBDDS_COMPUTED_TABLE_SIZE=251 >/dev/null
cmake --build build-fuzz -j "$jobs" --target shell_fuzz
sh tests/fuzz/run_fuzz.sh build-fuzz/tests/fuzz/shell_fuzz 60

# The soak: a million goals through the shell under LeakSanitizer, the heap checked at each
# bdd_start; then memory exhaustion under an address-space limit (plain build).
cmake -S . -B build-soak -G Ninja -DBDDS_TESTS=ON -DBDDS_BENCH=OFF -DBDDS_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-fsanitize=leak >/dev/null
cmake --build build-soak -j "$jobs" --target bdds_soak
build-soak/bdds_soak
sh tests/soak/memory_exhaustion.sh build/bdds

# Last: the 32-bit Windows artifact, cross-built and run under wine.
bash tools/windows-test.sh
