#!/usr/bin/env sh
# Records the groundness analyser (analyser/) over a fixed list of SWI-Prolog's own
# library and boot files, one trace of library(bdds) calls a file, for workload 6 of
# peer_bench. Run from anywhere; the build folder must hold bdds_swi.so (a Release build is
# what the timings want, but any build records the same calls).
#   bench/record_traces.sh [BUILD [OUT]]       BUILD defaults to build-bench, OUT to BUILD/traces
#   bench/record_traces.sh --files=LIST BUILD OUT   the files named in LIST instead (paths)
#   bench/record_traces.sh --domain=sharing ...     the set-sharing analysis instead (OUT
#                                                   defaults to BUILD/sharing-traces)
#   bench/record_traces.sh --jobs=N --seconds=S ... N analyses at a time; each stopped after S
#                                                   seconds, its trace kept up to its last whole line
# The options come first, in this order.
# A trace is named after its file (relative to SWI-Prolog's home for the fixed list, the
# basename for LIST); a name already taken in the run gets -2, -3, ... so none is overwritten.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
domain=pos
case "${1:-}" in --domain=pos | --domain=sharing) domain=${1#--domain=}; shift ;; esac
jobs=1
case "${1:-}" in --jobs=*) jobs=${1#--jobs=}; shift ;; esac
seconds=""
case "${1:-}" in --seconds=*) seconds=${1#--seconds=}; shift ;; esac
list=""
case "${1:-}" in --files=*) list=${1#--files=}; shift ;; esac
build=$(cd "${1:-$root/build-bench}" && pwd)
if [ "$domain" = pos ]; then out=${2:-$build/traces}; else out=${2:-$build/sharing-traces}; fi
[ -f "$build/bdds_swi.so" ] || { echo "record_traces: no bdds_swi.so in $build" >&2; exit 2; }
mkdir -p "$out"
rm -f "$out"/*.trace "$out"/*.err

# The programs, relative to SWI-Prolog's home: about 240,000 calls with SWI-Prolog 9.0.4.
programs='
library/chr/chr_translate.pl library/chr/guard_entailment.pl
library/clp/clpfd.pl library/clp/simplex.pl library/clp/clpb.pl library/clp/bounds.pl
library/clp/clpr/bv_r.pl library/clp/clpq/bv_q.pl library/clp/clpr/nf_r.pl library/clp/clpq/nf_q.pl
library/pldoc/doc_wiki.pl library/pldoc/doc_html.pl library/doc_latex.pl
library/prolog_colour.pl library/prolog_xref.pl library/prolog_pack.pl
library/http/http_header.pl library/http/html_write.pl library/http/graphql.pl
library/protobufs.pl library/url.pl library/plunit.pl library/rbtrees.pl library/ugraphs.pl
library/ordsets.pl library/lists.pl library/apply.pl library/assoc.pl library/pairs.pl
library/aggregate.pl library/option.pl library/error.pl library/yall.pl library/listing.pl
library/dcg/basics.pl library/csv.pl
boot/init.pl boot/messages.pl boot/expand.pl boot/toplevel.pl boot/tabling.pl boot/syspred.pl
'
if [ -n "$list" ]; then
    files=$(cat "$list")
else
    home=$(swipl --dump-runtime-variables | sed -n 's/^PLBASE="\(.*\)";$/\1/p')
    files=""
    for p in $programs; do
        if [ -f "$home/$p" ]; then files="$files $home/$p"; else echo "record_traces: $home/$p is missing, skipped" >&2; fi
    done
fi

# One analysis, its trace and its errors; a stopped one keeps the calls it recorded whole.
record() {
    if [ -n "$seconds" ]; then
        BDDS_TRACE="$out/$2.trace" timeout "$seconds" swipl -p library="$root/prolog" -p foreign="$build" \
            "$root/analyser/analyse.pl" -- --domain="$domain" "$1" >/dev/null 2>"$out/$2.err" || rc=$?
        if [ "${rc:-0}" = 124 ]; then
            [ -z "$(tail -c 1 "$out/$2.trace")" ] || sed -i '$d' "$out/$2.trace"  # a line cut short
            echo "record_traces: $2 stopped after $seconds s" >&2
        fi
    else
        BDDS_TRACE="$out/$2.trace" swipl -p library="$root/prolog" -p foreign="$build" \
            "$root/analyser/analyse.pl" -- --domain="$domain" "$1" >/dev/null 2>"$out/$2.err" || true
    fi
    [ -s "$out/$2.err" ] || rm -f "$out/$2.err"
}

n=0
used=" "
for f in $files; do
    rel=$(basename "$f")
    [ -z "${home:-}" ] || rel=${f#"$home"/}  # library/clp/clpfd.pl becomes library_clp_clpfd
    base=$(echo "${rel%.pl}" | tr / _)
    name=$base
    k=1
    while case "$used" in *" $name "*) true ;; *) false ;; esac; do  # a name taken: lists-2, lists-3
        k=$((k + 1))
        name=$base-$k
    done
    used="$used$name "
    record "$f" "$name" &
    n=$((n + 1))
    [ $((n % jobs)) != 0 ] || wait
done
wait
calls=$(cat "$out"/*.trace 2>/dev/null | grep -vc '^%' || true)
echo "record_traces: $calls calls in $n files, in $out"
