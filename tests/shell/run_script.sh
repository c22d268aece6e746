#!/bin/sh
# Checks one goal script: run_script.sh BDDS NAME.pl
#
# Runs the shell BDDS on NAME.pl from the script's own folder and compares its standard
# output with NAME.out, byte for byte, and its exit status with the one expected.
# Directives, each a comment line within the first five lines of the script:
#   % exit: N       the exit status expected (default 0; a syntax error makes it 1)
#   % needs: bdds   skip (exit 77, which ctest shows as skipped) unless libbdds.so registers
#                   its predicates, i.e. `bdd_maximum(M).` answers `M = 128.`
#   % args: A ...   run `BDDS A ...` instead of `BDDS NAME.pl`, with NAME.pl on standard
#                   input; `% args:` with nothing after it runs BDDS alone, reading stdin
# When NAME.err exists, standard error must match it as well, leaving out the lines that
# start with "bdds: warning:" (e.g. a library without predicates). Messages name files as
# given, so NAME.pl:3: ... for a script run by name, <stdin>:3: ... for one read from stdin.
# Every script fails when the shell reports a "bdds: stub fault:" (a stub that returned with
# term references not given back, or its status word not 1).
set -u
bdds=$1
script=$2
case $bdds in /*) ;; *) bdds=$(pwd)/$bdds ;; esac
dir=$(dirname "$script")
name=$(basename "$script" .pl)
cd "$dir" || exit 2

directive() {
    head -n 5 "$name.pl" | sed -n "s/^% $1:[ ]*//p" | head -n 1
}

if [ "$(directive needs)" = bdds ]; then
    answer=$(printf 'bdd_maximum(M).\n' | "$bdds" 2>/dev/null)
    if [ "$answer" != "M = 128." ]; then
        echo "skipped: libbdds.so registers no predicates yet"
        exit 77
    fi
fi

expected_status=$(directive exit)
[ -n "$expected_status" ] || expected_status=0

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err" "$err.kept"' EXIT

if head -n 5 "$name.pl" | grep -q '^% args:'; then
    # shellcheck disable=SC2046  # the arguments are words by design
    "$bdds" $(directive args) <"$name.pl" >"$out" 2>"$err"
else
    "$bdds" "$name.pl" </dev/null >"$out" 2>"$err"
fi
status=$?

failed=0
if ! cmp -s "$out" "$name.out"; then
    echo "standard output differs from $name.out:"
    diff -u "$name.out" "$out"
    failed=1
fi
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
if grep -q '^bdds: stub fault:' "$err"; then
    echo "a stub broke the call pattern:"
    grep '^bdds: stub fault:' "$err"
    failed=1
fi
if [ -f "$name.err" ]; then
    grep -v '^bdds: warning:' "$err" >"$err.kept"
    if ! cmp -s "$err.kept" "$name.err"; then
        echo "standard error differs from $name.err:"
        diff -u "$name.err" "$err.kept"
        failed=1
    fi
fi
if [ "$failed" != 0 ]; then
    echo "--- standard error was:"
    cat "$err"
fi
exit "$failed"
