#!/bin/sh
# Runs one kept fuzzer finding through the bdds shell: run_regression.sh BDDS INPUT
# The input is read on standard input in a scratch folder (so any DOT file lands there); the
# shell must exit with 0 or 1 (a syntax error) and report no stub fault.
set -u
bdds=$1
input=$2
case $bdds in /*) ;; *) bdds=$(pwd)/$bdds ;; esac
case $input in /*) ;; *) input=$(pwd)/$input ;; esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 2
"$bdds" <"$input" >/dev/null 2>"$dir/.err"
status=$?
failed=0
if [ "$status" != 0 ] && [ "$status" != 1 ]; then
    echo "exit status $status on $input"
    failed=1
fi
if grep -q '^bdds: stub fault:' "$dir/.err"; then
    echo "a stub fault on $input:"
    grep '^bdds: stub fault:' "$dir/.err"
    failed=1
fi
exit "$failed"
