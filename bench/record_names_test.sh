#!/usr/bin/env sh
# Two inputs of the same name given to record_traces.sh --files keep a trace each.
#   bench/record_names_test.sh BUILD SCRATCH
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/a" "$scratch/b"
printf 'app([], L, L).\napp([H|T], L, [H|R]) :- app(T, L, R).\n' > "$scratch/a/same.pl"
printf 'p(X, Y) :- X = f(Y).\nq(X) :- p(X, a).\n' > "$scratch/b/same.pl"
printf '%s\n' "$scratch/a/same.pl" "$scratch/b/same.pl" > "$scratch/list"
"$root/bench/record_traces.sh" --files="$scratch/list" "$1" "$scratch/out"
for t in same same-2; do
    grep -q '^bdd_' "$scratch/out/$t.trace" || { echo "no calls in $t.trace" >&2; exit 1; }
done
if cmp -s "$scratch/out/same.trace" "$scratch/out/same-2.trace"; then
    echo "both traces are the same: one input was recorded twice" >&2
    exit 1
fi
[ "$(ls "$scratch/out" | grep -c '\.trace$')" = 2 ] || { echo "not two traces" >&2; exit 1; }
echo "record_names: two inputs named same.pl gave same.trace and same-2.trace"
