#!/bin/sh
# Memory exhaustion: memory_exhaustion.sh BDDS
#
# Runs the bdds shell (a build without AddressSanitizer, which cannot run under an
# address-space limit) under `ulimit -v`: the lowest limit at which the shell starts, plus 24 MiB.
# A query then grows the store (the disjunction of 30 pairs x(i) ∧ x(i+64), 2^31 nodes) until a
# node pool cannot be allocated. Expected: that query answers
#   ERROR: error(resource_error(memory),context(Name/Arity,_))
# a query over nodes that exist still works, `bdd_start` succeeds, and after it both a small
# query and one of 2^15 nodes work. Exit status 0, and no stub fault on standard error.
set -u
bdds=$1
case $bdds in /*) ;; *) bdds=$(pwd)/$bdds ;; esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

growth() {  # growth K: the query that builds the disjunction of K pairs, the last pair first
    k=$1
    q="bdd_false(_F$k)"
    i=$((k - 1))
    while [ "$i" -ge 0 ]; do
        q="$q, bdd_variable($i, _A$i), bdd_variable($((i + 64)), _B$i), bdd_and(_A$i, _B$i, _C$i), bdd_or(_C$i, _F$((i + 1)), _F$i)"
        i=$((i - 1))
    done
    echo "$q"
}

{
    echo "$(growth 30)."
    echo "bdd_variable(29, X), bdd_and(X, 1, Y)."
    echo "bdd_start."
    echo "bdd_variable(3, A), bdd_variable(70, B), bdd_and(A, B, C), bdd_print(C)."
    echo "$(growth 14), bdd_restrict(-1, _F0, T)."
} >"$dir/grow.pl"
cat >"$dir/expected" <<'EOF'
ERROR: error(resource_error(memory),context(NAME,_))
X = 65536, Y = 65536.
true.
(3 70)
A = 65536, B = 65537, C = 65538.
T = 1.
EOF

# The lowest limit, in steps of 8 MiB, at which the shell starts and answers.
base=8192
while :; do
    answer=$( (ulimit -v "$base" && printf 'bdd_maximum(M).\n' | "$bdds" 2>/dev/null) )
    [ "$answer" = "M = 128." ] && break
    base=$((base + 8192))
    if [ "$base" -gt 1048576 ]; then
        echo "memory exhaustion: the shell does not start under any limit up to 1 GiB"
        exit 1
    fi
done
limit=$((base + 24576))

start=$(date +%s)
(ulimit -v "$limit" && "$bdds" "$dir/grow.pl" >"$dir/out" 2>"$dir/err")
status=$?
seconds=$(($(date +%s) - start))

context=$(sed -n '1s/^ERROR: error(resource_error(memory),context(\([a-z_]*\/[0-9]\),_))$/\1/p' "$dir/out")
sed "1s|NAME|${context:-?}|" "$dir/expected" >"$dir/expected.now"
failed=0
if [ -z "$context" ] || ! cmp -s "$dir/out" "$dir/expected.now"; then
    echo "memory exhaustion: the answers differ from what is expected:"
    diff -u "$dir/expected" "$dir/out"
    failed=1
fi
if [ "$status" != 0 ]; then
    echo "memory exhaustion: exit status $status"
    failed=1
fi
if [ -s "$dir/err" ]; then
    echo "memory exhaustion: the shell wrote to standard error:"
    cat "$dir/err"
    failed=1
fi
[ "$failed" = 0 ] && echo "memory exhaustion: under ulimit -v ${limit} KiB (start-up needs ${base}), resource_error(memory) from ${context}; the store stayed usable and worked after bdd_start (${seconds} s)"
exit "$failed"
