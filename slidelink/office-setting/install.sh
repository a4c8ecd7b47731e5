#!/usr/bin/env bash
# Installs the office setting beside this script (quivan-slidelink.xcd) into LibreOffice's
# registry folder, so that every office listens on slidelink's pipe from its next start. Safe to
# run again; only root may install, anyone else gets a message and nothing changes.
# QUIVAN_LIBREOFFICE_DIR names another installation (default /usr/lib/libreoffice).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
setting=$here/quivan-slidelink.xcd
office=${QUIVAN_LIBREOFFICE_DIR:-/usr/lib/libreoffice}
if [ ! -d "$office/share/registry" ]; then
    echo "office-setting: no LibreOffice in $office; skipped"
    exit 0
fi
# On Debian share/registry is a link to /etc/libreoffice/registry.
registry=$(readlink -f "$office/share/registry")
target=$registry/quivan-slidelink.xcd
if cmp -s "$setting" "$target"; then
    echo "office-setting: $target is installed"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "office-setting: skipped: installing $target needs root (run: sudo $0)"
    exit 0
fi
install -m 0644 "$setting" "$target"
echo "office-setting: installed $target; LibreOffice listens on the pipe quivan_slidelink from its next start"
