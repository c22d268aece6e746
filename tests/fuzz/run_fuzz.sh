#!/bin/sh
# Runs the shell's fuzzer for a bounded time: run_fuzz.sh SHELL_FUZZ SECONDS
#
# First every kept finding in regressions/ runs once; then libFuzzer mutates a scratch copy
# of corpus/ with the dictionary shell.dict for SECONDS seconds, one process. Prints the
# figures (time, executions, coverage, crashes) and fails on any crash, leak, timeout or
# out-of-memory report, leaving the input that caused it in the scratch folder it names.
# BDDS_FUZZ_SEED fixes libFuzzer's seed (default: a new one each run, printed).
set -u
fuzzer=$1
seconds=$2
case $fuzzer in /*) ;; *) fuzzer=$(pwd)/$fuzzer ;; esac
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/bdds-fuzz-run-XXXXXX)
mkdir -p "$work/corpus" "$work/artifacts" "$work/scratch"
cp "$here"/corpus/* "$work/corpus/"
export BDDS_FUZZ_DIR="$work/scratch"
export BDDS_FUZZ_WRITABLE="$work/corpus:$work/artifacts"

regressions=$(ls "$here"/regressions/*.pl 2>/dev/null | wc -l)
if [ "$regressions" -gt 0 ]; then
    if ! "$fuzzer" -runs=1 -timeout=25 "$here"/regressions/*.pl >"$work/regressions.log" 2>&1; then
        echo "fuzz: a kept finding fails again:"
        tail -n 60 "$work/regressions.log"
        echo "fuzz: scratch folder kept: $work"
        exit 1
    fi
fi

seed_flag=""
[ -n "${BDDS_FUZZ_SEED:-}" ] && seed_flag="-seed=$BDDS_FUZZ_SEED"
start=$(date +%s)
# shellcheck disable=SC2086  # the seed flag is one word or none
"$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=4096 \
    -dict="$here/shell.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    $seed_flag "$work/corpus" >"$work/fuzz.log" 2>&1
status=$?
elapsed=$(($(date +%s) - start))

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
new_units=$(sed -n 's/^stat::new_units_added: *//p' "$work/fuzz.log")
coverage=$(grep -o 'cov: [0-9]*' "$work/fuzz.log" | tail -n 1 | sed 's/cov: //')
seed=$(sed -n 's/^INFO: Seed: //p' "$work/fuzz.log")
crashes=$(ls "$work/artifacts" | wc -l)
echo "fuzz: ${elapsed} s, ${executions:-0} executions, coverage ${coverage:-?} edges," \
    "${new_units:-0} new inputs, ${regressions} kept findings rerun, ${crashes} crashes (libFuzzer seed ${seed:-?})"
if [ "$status" != 0 ] || [ "$crashes" != 0 ]; then
    echo "fuzz: FAILED (exit status $status); the report:"
    grep -B 5 -A 40 -E '==[0-9]+==ERROR|deadly signal|ALARM|out-of-memory|runtime error' "$work/fuzz.log" | head -n 120
    for a in "$work"/artifacts/*; do
        [ -f "$a" ] || continue
        echo "--- input $a (keep it in tests/fuzz/regressions/ once fixed):"
        head -c 2000 "$a"
        echo
    done
    echo "fuzz: scratch folder kept: $work"
    exit 1
fi
rm -rf "$work"
exit 0
