#!/bin/sh
# pack_install into a private HOME, from the README's archive or from a fresh clone's folder.
#   archive: tools/pack.sh makes the pack's archive from the checkout's tracked files (with the
#            working tree's edits); PlDoc's pages of the pack then list no tests, benchmarks or
#            build files, and a copy of the pack without its build says what happened.
#   clone:   `git clone` of the checkout (its HEAD), the folder given to pack_install, as the
#            README's other command does; the clone's tests and benchmarks must not run.
# Either way pack_install succeeds, installs into the pack alone and library(bdds) then loads
# from /. Skipped (77) outside a git checkout.
# Usage: pack_install.sh SOURCE_DIR SWIPL archive|clone
set -u
src=$1 swipl=$2 from=$3
git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bdds-pack.XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

mkdir -p "$work/home"
if [ "$from" = archive ]; then
    spec=$(sh "$src/tools/pack.sh" "$work") || { echo "FAULT: tools/pack.sh failed"; exit 1; }
else
    git clone --quiet --no-hardlinks "$src" "$work/clone" || { echo "FAULT: git clone failed"; exit 1; }
    spec=file://$work/clone
fi
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_DIRS XDG_CONFIG_DIRS SWI_HOME_DIR
export HOME="$work/home" CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

if ! (cd "$work" && "$swipl" -g "pack_install('$spec', [interactive(false)])" -t halt) \
        >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAULT: pack_install failed"
    exit 1
fi
pack=$HOME/.local/share/swi-prolog/pack/bdds
[ -d "$pack" ] || { cat "$work/install.log"; echo "FAULT: no pack in $pack"; exit 1; }
grep -v "^$pack/" "$pack/build/install_manifest.txt" | grep . && fault "the pack build installed files outside the pack (above)"
grep -q 'tests passed, 0 tests failed out of 1$' "$work/install.log" ||
    fault "pack_install's test step ran other than the pack build's one test: $(grep 'tests passed' "$work/install.log")"

q='use_module(library(bdds)), bdd_variable(7, X), with_output_to(string(S), bdd_print(X)), S == "(7)\n", bdds_version(V), write(V), nl'
v=$(sed -n "s/^version('\(.*\)')\.\$/\1/p" "$src/pack.pl")
out=$(cd / && "$swipl" -g "$q" -t halt 2>&1)
[ "$out" = "$v" ] || fault "use_module(library(bdds)) from / after pack_install: $out"
info=$(cd / && "$swipl" -g 'pack_info(bdds)' -t halt 2>&1)
echo "$info" | grep -q '<>' && fault "pack_info shows an empty address: $info"
echo "$info" | grep -q "Installed version: *$v" || fault "pack_info: $info"
if [ "$from" = clone ]; then
    [ "$faults" = 0 ] && echo "pack_install of a fresh clone: installed into the pack alone, library(bdds) loads from /"
    [ "$faults" = 0 ]
    exit
fi

# The files PlDoc's pack page (/pldoc/pack/bdds/) lists: directory_source_files/3 as it calls it.
docs=$(cd / && "$swipl" -g "pack_property(bdds, directory(D)), directory_source_files(D, Fs, [recursive(true), if(true)]), forall(member(F, Fs), (atom_concat(D, R, F), writeln(R)))" -t halt 2>&1)
echo "$docs" | grep -q '^/prolog/bdds.pl$' || fault "the pack's doc pages miss prolog/bdds.pl: $docs"
echo "$docs" | grep -E '^/(tests|bench|build|tools)/' && fault "the pack's doc pages list the files above"

# The same pack with its build gone, as a failed build leaves it.
export HOME="$work/home2"
mkdir -p "$HOME/.local/share/swi-prolog/pack"
cp -r "$pack" "$HOME/.local/share/swi-prolog/pack/bdds"
rm -rf "$HOME/.local/share/swi-prolog/pack/bdds/lib" "$HOME/.local/share/swi-prolog/pack/bdds/build"
out=$(cd / && "$swipl" -g 'use_module(library(bdds)), catch(bdd_true(_), error(E, _), (print(E), nl))' -t halt 2>&1)
echo "$out" | grep -q 'pack_rebuild(bdds)' || fault "a pack without its build does not say to rebuild it: $out"
echo "$out" | grep -q 'Build it' && fault "a pack without its build says 'Build it': $out"
echo "$out" | grep -q 'existence_error(foreign_library,bdds_swi)' || fault "a predicate of the unbuilt pack: $out"

[ "$faults" = 0 ] && echo "pack_install of the pack's archive: installed into the pack alone, library(bdds) loads from /"
[ "$faults" = 0 ]
