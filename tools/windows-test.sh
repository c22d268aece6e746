#!/usr/bin/env bash
# The original artifact: bdds.dll for 32-bit Windows. Installs the i686 mingw-w64 cross
# compilers (win32 thread model) and wine, builds bdds.dll, the stand-in host run-time DLL
# sprt38.dll, the shell bdds.exe and the registration test in build-win, checks bdds.dll's
# export and import tables (objdump output kept in build-win/bdds.dll.objdump.txt), then runs
# the registration test and every goal script of tests/shell under wine, in a private
# WINEPREFIX, through tests/shell/run_script.sh with CRLF turned back into LF.
# Ends with `N passed, M failed`; fails on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
. tools/apt.sh
apt_get update -qq
apt_get install -y --no-install-recommends g++-mingw-w64-i686-win32 wine wine32

cmake -S runtime/windows -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)"

# --- bdds.dll's tables: PE32 for i386, sp_main_bdds alone, system DLLs and sprt38 only.
dump=$build/bdds.dll.objdump.txt
i686-w64-mingw32-objdump -p "$build/bdds.dll" >"$dump"
table_faults=0
table_fault() {
    echo "bdds.dll: $*"
    table_faults=$((table_faults + 1))
}
grep -q 'file format pei-i386$' "$dump" || table_fault "not an i386 PE image"
grep -Eq '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)$' "$dump" || table_fault "not PE32"
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$dump" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
[ "$exports" = sp_main_bdds ] || table_fault "exports '$(echo $exports)', not sp_main_bdds alone"
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$dump" | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$imports" = "kernel32.dll msvcrt.dll sprt38.dll " ] || table_fault "imports $imports, not KERNEL32, msvcrt and sprt38"
host_functions=$(sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z_0-9]*\)$/\1/p' runtime/windows/sprt38.def | grep -v '^EXPORTS$' | sort)
from_host=$(awk '/DLL Name:/ { in_host = tolower($3) == "sprt38.dll"; next }
                 in_host && NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }
                 in_host && NF == 0 { in_host = 0 }' "$dump" | sort)
[ -n "$from_host" ] && [ -z "$(comm -13 <(echo "$host_functions") <(echo "$from_host"))" ] ||
    table_fault "imports from sprt38.dll other than its twelve host functions: $(echo $from_host)"
# cdecl: the caller pops the eight arguments, so no `ret $n` in sp_main_bdds.
i686-w64-mingw32-objdump -d --disassemble=_sp_main_bdds "$build/bdds.dll" >"$build/sp_main_bdds.objdump.txt"
grep -Eq '[[:space:]]ret[[:space:]]*$' "$build/sp_main_bdds.objdump.txt" &&
    ! grep -Eq '[[:space:]]ret[[:space:]]+\$' "$build/sp_main_bdds.objdump.txt" ||
    table_fault "sp_main_bdds does not return as a cdecl function does (see sp_main_bdds.objdump.txt)"
if [ "$table_faults" != 0 ]; then
    echo "see $dump"
    exit 1
fi
echo "bdds.dll: PE32 i386; exports sp_main_bdds alone, cdecl; imports KERNEL32, msvcrt and $(echo "$from_host" | wc -l) host functions of sprt38"

# --- wine: a private prefix, one persistent wineserver, ended on the way out.
export WINEPREFIX=$build/wineprefix WINEARCH=win32 WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -k </dev/null >/dev/null 2>&1 || true  # one left by an interrupted run of this script
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
if ! wineserver -p </dev/null >"$build/wineserver.log" 2>&1; then
    echo "wineserver -p failed:" && cat "$build/wineserver.log" && exit 1
fi
if ! wine wineboot -i </dev/null >"$build/wineboot.log" 2>&1; then
    echo "wine wineboot -i failed:" && cat "$build/wineboot.log" && exit 1
fi

# The shell as run_script.sh wants it: one command, LF line ends, wine's exit status.
shell=$build/bdds-wine
cat >"$shell" <<EOF
#!/bin/sh
out=\$(mktemp) err=\$(mktemp)
wine "$build/bdds.exe" "\$@" >"\$out" 2>"\$err"
status=\$?
sed 's/\r\$//' "\$out"
sed 's/\r\$//' "\$err" >&2
rm -f "\$out" "\$err"
exit \$status
EOF
chmod +x "$shell"

passed=0
failed=0
check() {  # check NAME STATUS LOG
    if [ "$2" = 0 ]; then
        passed=$((passed + 1))
        echo "ok      $1"
    else
        failed=$((failed + 1))
        echo "FAILED  $1 (status $2)"
        sed 's/^/    /' "$3"
    fi
}
log=$build/windows-test.log

status=0
(cd "$build" && BDDS_LIBRARY=bdds.dll wine ./host_registration_tests.exe) </dev/null >"$log.raw" 2>&1 || status=$?
sed 's/\r$//' "$log.raw" >"$log"
check "registration (host_registration_tests.exe)" "$status" "$log"

for script in tests/shell/*.pl; do
    status=0
    # A 77 (skipped: bdds.dll registered no predicates) is a failure here.
    sh tests/shell/run_script.sh "$shell" "$script" >"$log" 2>&1 || status=$?
    check "shell.$(basename "$script" .pl)" "$status" "$log"
done

echo "windows: $passed passed, $failed failed"
[ "$failed" = 0 ]
