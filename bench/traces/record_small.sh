#!/usr/bin/env sh
# Records the small traces that `peer_bench --check` replays: bench/traces/calls.pl, the
# groundness analyser over two programs of tests/groundness/programs, and
# bench/traces/sharing_calls.pl into sharing/.
#   bench/traces/record_small.sh BUILD OUT      (OUT = bench/traces refreshes the fixtures)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
BDDS_TRACE="$out/calls.trace" swipl -p library="$root/prolog" -p foreign="$build" \
    "$root/bench/traces/calls.pl" >/dev/null
mkdir -p "$out/sharing"
BDDS_TRACE="$out/sharing/calls.trace" swipl -p library="$root/prolog" -p foreign="$build" \
    "$root/bench/traces/sharing_calls.pl" >/dev/null
printf '%s\n' "$root/tests/groundness/programs/lists.pl" "$root/tests/groundness/programs/qsort.pl" \
    > "$out/programs.txt"
sh "$root/bench/record_traces.sh" --files="$out/programs.txt" "$build" "$out/groundness" >/dev/null
for f in "$out"/groundness/*.trace; do mv "$f" "$out/groundness_$(basename "$f")"; done
rm -rf "$out/groundness" "$out/programs.txt"
