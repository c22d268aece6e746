#!/bin/sh
# Writes DIR/bdds-VERSION.tgz (DIR defaults to .), the pack as pack_install/1 takes it: pack.pl,
# the documents, CMake files, the library's and hosts' sources, prolog/ and examples/, but
# not tests/, bench/, tools/ or the analyser, whose Prolog files PlDoc's pages of the pack
# would list beside the library's. Made from the checkout's tracked files as they are in
# the working tree, so no build folder goes along.
#   sh tools/pack.sh [DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "${1:-.}" && pwd)
version=$(sed -n "s/^version('\(.*\)')\.\$/\1/p" "$root/pack.pl")
name=bdds-$version
cd "$root"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "tools/pack.sh: $root is not a git checkout" >&2; exit 1; }
git ls-files -z -- pack.pl README.md LICENSE CHANGELOG.md ARCHITECTURE.md CMakeLists.txt cmake \
        prolog store projection sharing output host runtime examples |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - --transform "s,^,$name/," -czf "$out/$name.tgz"
tar -tzf "$out/$name.tgz" | grep -qx "$name/pack.pl" || { echo "tools/pack.sh: $out/$name.tgz holds no pack.pl" >&2; exit 1; }
echo "$out/$name.tgz"
