#!/usr/bin/env bash
# Test of the shipped office setting: an office reads a private registry folder that holds
# LibreOffice's own registry files and the setting (its pipe renamed for this test, so that no
# other office is disturbed), and must come up listening on that pipe, with no --accept given.
# Usage: setting_test.sh LIBREOFFICE_PROGRAM_DIR. Bounded in time; ends the office it started.
set -u
program=${1:?usage: setting_test.sh LIBREOFFICE_PROGRAM_DIR}
here=$(cd "$(dirname "$0")" && pwd)
shared=$(readlink -f "$program/../share/registry")
work=$(mktemp -d "${TMPDIR:-/tmp}/quivan-office-setting-XXXXXX")
pipe="quivan_setting_test_$$"
socket="/tmp/OSL_PIPE_$(id -u)_$pipe"
office=""
# The pipe sockets the office listens on (it leaves them behind when it is ended).
office_sockets() {
    local inode
    for inode in $(ls -l "/proc/$1/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\].*/\1/p'); do
        awk -v inode="$inode" '$7 == inode && $8 ~ /^\/tmp\/OSL_PIPE_/ { print $8 }' /proc/net/unix
    done
}
cleanup() {
    if [ -n "$office" ]; then
        sockets=$(office_sockets "$office")
        kill -TERM -- "-$office" 2>/dev/null
        for _ in $(seq 50); do kill -0 -- "-$office" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$office" 2>/dev/null
        for path in $sockets; do rm -f "$path"; done
    fi
    rm -rf "$work"
    rm -f "$socket"
}
trap cleanup EXIT

mkdir -p "$work/registry"
for file in "$shared"/*.xcd; do ln -s "$file" "$work/registry/"; done
[ -d "$shared/res" ] && ln -s "$shared/res" "$work/registry/res"
sed "s/name=quivan_slidelink;/name=$pipe;/" "$here/quivan-slidelink.xcd" \
    >"$work/registry/quivan-slidelink.xcd"
grep -q "name=$pipe;" "$work/registry/quivan-slidelink.xcd" || {
    echo "FAIL: the setting names no pipe"; exit 1; }
layers="xcsxcu:file://$work/registry res:file://$work/registry"
layers="$layers user:!file://$work/profile/user/registrymodifications.xcu"

# A new profile makes the office end with 81 and ask to be started again.
for start in 1 2 3; do
    setsid "$program/soffice.bin" --headless --invisible --nologo --norestore --nodefault \
        "-env:UserInstallation=file://$work/profile" "-env:CONFIGURATION_LAYERS=$layers" \
        >>"$work/soffice.log" 2>&1 &
    office=$!
    for _ in $(seq 300); do
        [ -S "$socket" ] && break
        kill -0 "$office" 2>/dev/null || break
        sleep 0.1
    done
    if [ -S "$socket" ]; then
        echo "PASS: the office listens on $pipe"
        exit 0
    fi
    wait "$office"
    status=$?
    office=""
    [ "$status" -eq 81 ] || break
done
echo "FAIL: the office did not listen on $pipe"
cat "$work/soffice.log"
exit 1
