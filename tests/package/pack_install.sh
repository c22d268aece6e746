#!/bin/sh
# The README's pack command on the files of a fresh clone (the checkout's tracked files, as
# they are in the working tree), into a private HOME: pack_install succeeds, installs into
# the pack alone, and library(bdds) then loads from /. A copy of the pack without its build
# says what happened when loaded. Skipped (77) outside a git checkout.
# Usage: pack_install.sh SOURCE_DIR SWIPL
set -u
src=$1 swipl=$2
git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bdds-pack.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

mkdir -p "$work/clone" "$work/home"
(cd "$src" && git ls-files -z | xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -cf -) | tar -xf - -C "$work/clone"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_DIRS XDG_CONFIG_DIRS SWI_HOME_DIR
export HOME="$work/home" CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

if ! (cd "$work" && "$swipl" -g "pack_install('file://$work/clone', [interactive(false)])" -t halt) \
        >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAULT: pack_install failed"
    exit 1
fi
pack=$HOME/.local/share/swi-prolog/pack/bdds
[ -d "$pack" ] || { cat "$work/install.log"; echo "FAULT: no pack in $pack"; exit 1; }
grep -v "^$pack/" "$pack/build/install_manifest.txt" | grep . && fault "the pack build installed files outside the pack (above)"

q='use_module(library(bdds)), bdd_variable(7, X), with_output_to(string(S), bdd_print(X)), S == "(7)\n", bdds_version(V), write(V), nl'
v=$(sed -n "s/^version('\(.*\)')\.\$/\1/p" "$src/pack.pl")
out=$(cd / && "$swipl" -g "$q" -t halt 2>&1)
[ "$out" = "$v" ] || fault "use_module(library(bdds)) from / after pack_install: $out"
info=$(cd / && "$swipl" -g 'pack_info(bdds)' -t halt 2>&1)
echo "$info" | grep -q '<>' && fault "pack_info shows an empty address: $info"
echo "$info" | grep -q "Installed version: *$v" || fault "pack_info: $info"

# The same pack with its build gone, as a failed build leaves it.
export HOME="$work/home2"
mkdir -p "$HOME/.local/share/swi-prolog/pack"
cp -r "$pack" "$HOME/.local/share/swi-prolog/pack/bdds"
rm -rf "$HOME/.local/share/swi-prolog/pack/bdds/lib" "$HOME/.local/share/swi-prolog/pack/bdds/build"
out=$(cd / && "$swipl" -g 'use_module(library(bdds)), catch(bdd_true(_), error(E, _), (print(E), nl))' -t halt 2>&1)
echo "$out" | grep -q 'pack_rebuild(bdds)' || fault "a pack without its build does not say to rebuild it: $out"
echo "$out" | grep -q 'Build it' && fault "a pack without its build says 'Build it': $out"
echo "$out" | grep -q 'existence_error(foreign_library,bdds_swi)' || fault "a predicate of the unbuilt pack: $out"

[ "$faults" = 0 ] && echo "pack_install of a fresh clone: installed into the pack, library(bdds) loads from /"
[ "$faults" = 0 ]
