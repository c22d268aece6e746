#!/bin/sh
# Every artifact reports pack.pl's version: the generated bdds_version.h, libbdds's file
# name and SONAME (libbdds.so.MAJOR), the shell's --version, and library(bdds)'s
# bdds_version/1 and the analyser's --version (when swipl is given).
# Usage: version_agrees.sh SOURCE_DIR HEADER LIBRARY_FILE SHELL [SWIPL BUILD_DIR]
set -u
src=$1 header=$2 lib=$3 shell=$4 swipl=${5:-} build=${6:-}
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

v=$(sed -n "s/^version('\([0-9]*\.[0-9]*\.[0-9]*\)')\.\$/\1/p" "$src/pack.pl")
[ -n "$v" ] || { echo "FAULT: no version('X.Y.Z'). line in $src/pack.pl"; exit 1; }
major=${v%%.*}
echo "pack.pl: $v"

h=$(sed -n 's/^#define BDDS_VERSION "\(.*\)"$/\1/p' "$header")
[ "$h" = "$v" ] || fault "bdds_version.h says '$h'"

[ "$(basename "$lib")" = "libbdds.so.$v" ] || fault "the library file is $(basename "$lib"), not libbdds.so.$v"
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
[ "$soname" = "libbdds.so.$major" ] || fault "SONAME '$soname', not libbdds.so.$major"
dir=$(dirname "$lib")
for link in libbdds.so libbdds.so.$major; do
    [ "$(readlink -f "$dir/$link")" = "$(readlink -f "$lib")" ] || fault "$dir/$link does not lead to $lib"
done

out=$("$shell" --version 2>&1) || fault "bdds --version exits with $?"
[ "$(echo "$out" | head -n 1)" = "bdds $v" ] || fault "bdds --version says '$(echo "$out" | head -n 1)', not 'bdds $v'"

if [ -n "$swipl" ]; then
    p=$("$swipl" --no-packs -p library="$src/prolog" -p foreign="$build" \
        -g "use_module(library(bdds)), bdds_version(V), write(V), nl" -t halt 2>&1)
    [ "$p" = "$v" ] || fault "bdds_version/1 gives '$p'"
    a=$("$swipl" --no-packs -p library="$src/prolog" -p foreign="$build" "$src/analyser/analyse.pl" --version 2>&1)
    [ "${a##* }" = "$v" ] || fault "analyse.pl --version says '$a'"
fi

[ "$faults" = 0 ] && echo "every artifact reports $v"
[ "$faults" = 0 ]
