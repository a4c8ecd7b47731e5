#!/usr/bin/env bash
# Installs every Debian package listed in deps/*.txt (or in the *.txt files of the folder
# given) that is not installed yet. Safe to run again: with everything present it only checks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$here/deps}
mapfile -t wanted < <(cat "$folder"/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
missing=()
for pkg in "${wanted[@]}"; do
    # One line per installed architecture: a package present for amd64 and i386 is present.
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -qx "install ok installed" ||
        missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all ${#wanted[@]} packages present"
    exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "deps: ${#missing[@]} packages are missing (${missing[*]}) and installing them" \
            "needs root: run 'make deps' as root, or install sudo" >&2
        exit 1
    fi
    sudo=sudo
fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt run (an unattended upgrade, a second build) may hold the locks for a while.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${wait_for_lock[@]}" update -q
$sudo apt-get "${wait_for_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
