#!/bin/sh
# `cmake --install` into a fresh prefix gives a working shell, a library(bdds) that swipl
# loads from there, and a C++ store that a program builds against through pkg-config and
# through find_package(bdds).
# Usage: install_prefix.sh BUILD_DIR SOURCE_DIR [SWIPL]
set -u
build=$1 src=$2 swipl=${3:-}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/bdds-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
v=$(sed -n "s/^version('\(.*\)')\.\$/\1/p" "$src/pack.pl")
lib=$(dirname "$(find "$prefix" -name "libbdds.so.$v" | head -n 1)")
[ -f "$lib/libbdds.so.$v" ] || { echo "FAULT: no libbdds.so.$v installed"; find "$prefix"; exit 1; }

# The shell, run from / with the prefix's bin only: it finds libbdds through its RUNPATH.
echo 'bdd_variable(1, X), bdd_variable(2, Y), bdd_and(X, Y, Z), bdd_print(Z).' >"$prefix/q.pl"
out=$(cd / && "$prefix/bin/bdds" "$prefix/q.pl" 2>&1)
[ "$(echo "$out" | head -n 1)" = "(1 2)" ] || fault "installed shell: $out"
[ "$("$prefix/bin/bdds" --version 2>&1)" = "bdds $v" ] || fault "installed bdds --version: $("$prefix/bin/bdds" --version 2>&1)"

[ "$(readelf -d "$lib/libbdds.so.$v" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')" = "libbdds.so.${v%%.*}" ] ||
    fault "installed libbdds has no SONAME libbdds.so.${v%%.*}"
sh "$src/tests/host/check_exports.sh" "$lib/libbdds.so.$v" >/dev/null || fault "installed libbdds: $(sh "$src/tests/host/check_exports.sh" "$lib/libbdds.so.$v")"

if [ -n "$swipl" ]; then
    q='use_module(library(bdds)), bdd_variable(7, X), with_output_to(string(S), bdd_print(X)), S == "(7)\n", bdds_version(V), write(V), nl'
    out=$(cd / && "$swipl" --no-packs -p library="$prefix/share/bdds/prolog" -p foreign="$lib" -g "$q" -t halt 2>&1)
    [ "$out" = "$v" ] || fault "swipl -p library=... -p foreign=... from the prefix: $out"
    for m in "$src"/prolog/*.pl; do
        m=$(basename "$m" .pl)
        out=$(cd / && "$swipl" --no-packs -p library="$prefix/share/bdds/prolog" -p foreign="$lib" \
            -g "use_module(library($m))" -t halt 2>&1)
        [ -z "$out" ] || fault "library($m) from the prefix: $out"
    done
fi

# examples/store_tour.cpp against the installed headers and archive, as the README says.
if command -v pkg-config >/dev/null; then
    flags=$(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs bdds) || fault "pkg-config finds no bdds"
    [ "$(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --modversion bdds)" = "$v" ] || fault "bdds.pc's version is not $v"
    # shellcheck disable=SC2086
    if ${CXX:-c++} -std=c++20 -o "$prefix/tour" "$src/examples/store_tour.cpp" $flags 2>"$prefix/cc.log"; then
        "$prefix/tour" | grep -q 'same node: yes' || fault "store_tour built against the prefix gave: $("$prefix/tour")"
    else
        fault "store_tour does not build against the prefix: $(cat "$prefix/cc.log")"
    fi
else
    echo "note: no pkg-config; the C++ build against the prefix is not tried"
fi

# The same program through find_package(bdds).
mkdir -p "$prefix/user"
cat >"$prefix/user/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.20)
project(store_user CXX)
find_package(bdds 0.1 REQUIRED)
add_executable(tour ${TOUR})
target_link_libraries(tour PRIVATE bdds::store)
END
if cmake -S "$prefix/user" -B "$prefix/user/build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DTOUR="$(cd "$src/examples" && pwd)/store_tour.cpp" >"$prefix/user.log" 2>&1 &&
    cmake --build "$prefix/user/build" >>"$prefix/user.log" 2>&1; then
    "$prefix/user/build/tour" | grep -q 'same node: yes' || fault "store_tour built with find_package gave: $("$prefix/user/build/tour")"
else
    fault "store_tour does not build with find_package(bdds): $(cat "$prefix/user.log")"
fi

[ "$faults" = 0 ] && echo "installed into a fresh prefix: shell, swipl and store_tour work from there"
[ "$faults" = 0 ]
