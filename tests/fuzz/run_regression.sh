#!/bin/sh
# Runs one kept fuzzer finding through the bdds shell: run_regression.sh BDDS INPUT.pl
# The input is read on standard input in a scratch folder (so any DOT file lands there); the
# shell must finish within 60 seconds with exit status 0 or 1 (a syntax error) and report no
# stub fault. When INPUT.out exists, standard output must match it byte for byte.
set -u
bdds=$1
input=$2
case $bdds in /*) ;; *) bdds=$(pwd)/$bdds ;; esac
case $input in /*) ;; *) input=$(pwd)/$input ;; esac
expected=${input%.pl}.out
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 2
timeout 60 "$bdds" <"$input" >"$dir/.out" 2>"$dir/.err"
status=$?
failed=0
if [ "$status" = 124 ]; then
    echo "the shell did not finish within 60 s on $input"
    failed=1
elif [ "$status" != 0 ] && [ "$status" != 1 ]; then
    echo "exit status $status on $input"
    failed=1
fi
if grep -q '^bdds: stub fault:' "$dir/.err"; then
    echo "a stub fault on $input:"
    grep '^bdds: stub fault:' "$dir/.err"
    failed=1
fi
if [ -f "$expected" ] && ! cmp -s "$dir/.out" "$expected"; then
    echo "standard output differs from $expected:"
    diff -u "$expected" "$dir/.out" | head -n 40
    failed=1
fi
exit "$failed"
