#!/usr/bin/env bash
# The package stage: builds the Debian package, checks its contents and lintian, installs it
# into this machine (dpkg -i, apt-get -f install for its dependencies), drives the installed
# host (tests/package_e2e_test), removes the package with dpkg --purge and checks that none
# of its files remain. It changes the machine, so it runs in CI (CI=true, a disposable
# machine) or when asked with QUIVAN_TEST_PACKAGE=1, as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
package=quivan-host

if [ "${CI:-}" != true ] && [ "${QUIVAN_TEST_PACKAGE:-}" != 1 ]; then
    echo "test-package: skipped: it installs the package into this machine (CI=true or" \
         "QUIVAN_TEST_PACKAGE=1 runs it)"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "test-package: installing the package needs root" >&2
    exit 1
fi

scripts/deps.sh deps/package
make --no-print-directory package BUILD="$build" JOBS="$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/${package}_${version}_amd64.deb
[ -f "$deb" ] || { echo "test-package: $deb was not built" >&2; exit 1; }

echo "== package: $deb"
echo "size: $(stat -c %s "$deb") bytes; installed size: $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
echo "recommends: $(dpkg-deb -f "$deb" Recommends)"

# Contents: the program tree, the links in /usr/bin, the menu entry with its icons, the start
# at log-on, the office setting, man pages, changelog and copyright.
listing=$(dpkg-deb -c "$deb" | awk '{print $6 ($7 == "->" ? " -> " $8 : "")}')
status=0
for wanted in \
    ./usr/lib/quivan-host/QuivanHost ./usr/lib/quivan-host/QuivanServerService \
    ./usr/lib/quivan-host/glview ./usr/lib/quivan-host/quivan-phone \
    ./usr/lib/quivan-host/install.so ./usr/lib/quivan-host/framecodec.so \
    ./usr/lib/quivan-host/qrforge.so ./usr/lib/quivan-host/slidelink.so \
    ./usr/lib/quivan-host/touchinject.so ./usr/lib/quivan-host/webagent.so \
    ./usr/lib/quivan-host/.packaged ./usr/lib/quivan-host/lang/en_us.lg \
    ./usr/lib/quivan-host/res/icon.png \
    "./usr/bin/quivan-host -> ../lib/quivan-host/QuivanHost" \
    "./usr/bin/quivan-phone -> ../lib/quivan-host/quivan-phone" \
    ./usr/share/applications/quivan-host.desktop \
    ./usr/share/icons/hicolor/48x48/apps/quivan-host.png \
    ./usr/share/icons/hicolor/scalable/apps/quivan-host.svg \
    ./etc/xdg/autostart/quivan-host-autostart.desktop \
    ./etc/libreoffice/registry/quivan-slidelink.xcd \
    ./usr/share/man/man1/quivan-host.1.gz ./usr/share/man/man1/quivan-phone.1.gz \
    ./usr/share/doc/quivan-host/changelog.gz ./usr/share/doc/quivan-host/copyright; do
    if ! grep -qxF -- "$wanted" <<<"$listing"; then
        echo "test-package: the package lacks $wanted" >&2
        status=1
    fi
done
for unwanted in profile ppt_pictures; do
    if grep -q "/$unwanted\$" <<<"$listing"; then
        echo "test-package: the package holds $unwanted" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] || exit 1
echo "contents: every expected file is there"

echo "== lintian"
lintian --pedantic --fail-on error,warning --display-info "$deb"
echo "lintian: no error, no warning"

extracted=$(mktemp -d)
office_setting=/etc/libreoffice/registry/quivan-slidelink.xcd
office_setting_before=$extracted/office-setting-before
cleanup() {
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed; then
        dpkg --purge "$package" >/dev/null || true
    fi
    # The office setting that make deps installed before the package took it over.
    if [ -f "$office_setting_before" ] && [ ! -f "$office_setting" ]; then
        install -m 0644 "$office_setting_before" "$office_setting"
    fi
    rm -rf "$extracted"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$extracted/root"
for entry in "$extracted"/root/usr/share/applications/*.desktop \
    "$extracted"/root/etc/xdg/autostart/*.desktop; do
    desktop-file-validate "$entry"
done
echo "desktop-file-validate: every .desktop file is valid"

echo "== install"
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed; then
    dpkg --purge "$package"
fi
[ -f "$office_setting" ] && cp "$office_setting" "$office_setting_before"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg -i "$deb"; then
    apt-get install -f -y -q --no-install-recommends
fi
dpkg-query -W -f='${Status}\n' "$package" | grep -qx "install ok installed"
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' "$package")"

echo "== the installed host"
cmake --build "$build" -j "$jobs" --target package_e2e_test
QUIVAN_PACKAGE_INSTALLED=1 "$build/tests/package_e2e_test"

echo "== remove"
files=$(dpkg-query -L "$package")
dpkg --purge "$package"
left=0
while IFS= read -r path; do
    [ -n "$path" ] || continue
    # Folders the package shares with the system stay; its own go with it.
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        case "$path" in
            /usr/lib/quivan-host* | /usr/share/doc/quivan-host*) ;;
            *) continue ;;
        esac
    fi
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "test-package: $path remains after dpkg --purge" >&2
        left=1
    fi
done <<<"$files"
[ "$left" -eq 0 ] || exit 1
echo "purged: no file of the package remains"
