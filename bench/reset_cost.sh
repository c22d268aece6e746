#!/usr/bin/env sh
# What a bdd_start cycle costs through the shell: N queries that start a store and make a few
# nodes and memoised calls, against the same queries without bdd_start; the difference of the
# CPU times (user + system), over N, is the cost of bdd_start and of the first memoised calls
# after it. Five alternating rounds; prints every round and the median.
#   bench/reset_cost.sh [SHELL [N]]        SHELL defaults to build-bench/bdds, N to 50000
set -eu
shell=${1:-build-bench/bdds}
n=${2:-50000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
calls='bdd_variable(3,X), bdd_variable(70,Y), bdd_and(X,Y,Z), bdd_restrict(10,Z,R), bdd_rename_apart(Z,70,1,S), fail.'
i=0
while [ $i -lt "$n" ]; do
    echo "bdd_start, $calls" >> "$dir/with.pl"
    echo "$calls" >> "$dir/without.pl"
    i=$((i + 1))
done
cpu() {  # the CPU seconds of one run of the shell over a script
    /usr/bin/time -f '%U %S' "$shell" "$1" 2>&1 >/dev/null | tail -1 | awk '{ print $1 + $2 }'
}
costs=""
for round in 1 2 3 4 5; do
    if [ $((round % 2)) -eq 1 ]; then w=$(cpu "$dir/with.pl"); o=$(cpu "$dir/without.pl")
    else o=$(cpu "$dir/without.pl"); w=$(cpu "$dir/with.pl"); fi
    c=$(echo "$w $o $n" | awk '{ printf "%.2f", ($1 - $2) / $3 * 1e6 }')
    echo "round $round: with bdd_start $w s, without $o s: $c µs a cycle"
    costs="$costs $c"
done
echo "$costs" | tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "median: %s µs a cycle (%d queries)\n", v[3], '"$n"' }'
