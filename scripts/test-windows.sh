#!/usr/bin/env bash
# make test-windows: the Windows build and its tests under Wine.
#  1. installs mingw-w64 and Wine (deps/windows);
#  2. builds the x86_64 tree (WINDOWS_BUILD) and compiles the i686 tree (WINDOWS32_BUILD),
#     which a 64-bit-only Wine cannot run;
#  3. checks that the programs and libraries import no DLL beyond the system's (the static
#     runtime) and that the libraries export their undecorated names;
#  4. starts a wineserver for a private prefix in the build folder, runs CTest on the x86_64
#     tree under Wine, checks that every test program ran and passed tests, and runs the
#     end-to-end test of the Linux build (BUILD) against the Windows host; stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
linux_build=${BUILD:-build}
win=${WINDOWS_BUILD:-build-windows}
win32=${WINDOWS32_BUILD:-build-windows-i686}
build_type=${WINDOWS_BUILD_TYPE:-RelWithDebInfo}
started=$SECONDS

scripts/deps.sh deps/windows

configure() {  # configure DIR TOOLCHAIN
    if [ ! -f "$1/build.ninja" ]; then
        cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$2.cmake" \
            -DCMAKE_BUILD_TYPE="$build_type" -DQUIVAN_BENCH=OFF
    fi
}
echo "== windows: build x86_64 ($win) and i686 ($win32)"
configure "$win" mingw-w64-x86_64
configure "$win32" mingw-w64-i686
cmake --build "$win" -j "$jobs"
cmake --build "$win32" -j "$jobs"

echo "== windows: imports and exports"
status=0
for file in "$win"/bin/*.exe "$win"/bin/*.dll "$win"/tests/*.exe \
            "$win32"/bin/*.exe "$win32"/bin/*.dll; do
    [ -f "$file" ] || continue
    case "$file" in "$win32"/*) objdump=i686-w64-mingw32-objdump ;; *) objdump=x86_64-w64-mingw32-objdump ;; esac
    if extra=$("$objdump" -p "$file" | grep -i 'DLL Name' | grep -i -E 'libwinpthread|libstdc\+\+|libgcc|libssp'); then
        echo "windows: $file needs a runtime DLL: $extra"
        status=1
    fi
done
check_exports() {  # check_exports DLL NAME...
    local dll=$1 objdump=x86_64-w64-mingw32-objdump table
    shift
    case "$dll" in "$win32"/*) objdump=i686-w64-mingw32-objdump ;; esac
    table=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
    for name in "$@"; do
        if ! grep -q -E "\] $name\$" <<<"$table"; then
            echo "windows: $dll does not export $name"
            status=1
        fi
    done
}
for tree in "$win" "$win32"; do
    check_exports "$tree/bin/qrforge.dll" GenQRCode2Bitmap
    check_exports "$tree/bin/touchinject.dll" Init Sendtouchinject
    check_exports "$tree/bin/webagent.dll" InitHttpSvr InitHttpSvrFrom StartHttpSvr ShutdownHttpSvr \
        DownloadUPDIN GetLatestServerVersion GetDownloadURL GetCornerAdsURL GetCheckinURL IsAdsNeedToShow
done
[ "$status" -eq 0 ] || exit "$status"
echo "windows: no runtime DLLs imported; exports undecorated"

echo "== windows: tests under Wine"
WINEPREFIX=$(pwd)/$win/wineprefix
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QUIVAN_WINE64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
mkdir -p "$WINEPREFIX"
# A server that stays up for the whole run: without it every program start waits seconds for
# Wine's helpers to let go of the output pipe.
"$wineserver" -p 2>/dev/null || echo "windows: using the wineserver that already serves $WINEPREFIX"
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$QUIVAN_WINE64" wineboot --init >/dev/null 2>&1 || true
# The network driver's host process starts on the first use of the address tables; started by
# a test it would keep that test's output pipe open until the end of the run.
"$QUIVAN_WINE64" ipconfig >/dev/null 2>&1 || true

junit=$(pwd)/$win/windows-tests.xml
# The end of each output (where GoogleTest sums up) is kept for the check below.
ctest --test-dir "$win" --output-on-failure -j "$jobs" --timeout 300 --output-junit "$junit" \
    --test-output-size-passed 65536 --test-output-truncation head
python3 scripts/check-windows-tests.py "$win" "$junit"

echo "== windows: the Windows host from a Linux phone"
if [ ! -f "$linux_build/build.ninja" ]; then
    cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$linux_build" -j "$jobs" --target windows_host_e2e_test
output=$(QUIVAN_WINDOWS_BIN_DIR=$(pwd)/$win/bin "$linux_build/tests/windows_host_e2e_test" 2>&1) ||
    { echo "$output"; exit 1; }
echo "$output" | grep -E '^\[ *(OK|PASSED|SKIPPED|FAILED) *\]'
if grep -q 'SKIPPED' <<<"$output"; then
    echo "windows: the end-to-end test was skipped"
    exit 1
fi
echo "windows: done in $((SECONDS - started)) s"
