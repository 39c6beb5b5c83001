#!/usr/bin/env bash
# Builds the Debian package from a finished build directory and checks what an
# installer's apt would see: the control fields, the files, and lintian's
# verdict when lintian is installed. Usage: check_package.sh <build dir>
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)
fail() { echo "package: $*" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vesta-update ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 5.11 ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
for library in libwxgtk3.2-1 libwxbase3.2-1 libmbedcrypto7 libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/vesta_update ./usr/share/applications/vesta_update.desktop \
    ./usr/share/icons/hicolor/scalable/apps/vesta_update.svg ./usr/share/man/man1/vesta_update.1.gz \
    ./usr/share/doc/vesta-update/README.md ./usr/share/doc/vesta-update/copyright; do
    grep -qx "$file" <<<"$contents" || fail "missing $file"
done
if grep -q -e vesta-sim -e _tests <<<"$contents"; then fail "test programs packaged"; fi

dpkg-deb -x "$deb" "$out/root"
grep -qx "Exec=vesta_update" "$out/root/usr/share/applications/vesta_update.desktop" || fail "desktop entry"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$out/root/usr/share/applications/vesta_update.desktop"
fi
"$out/root/usr/bin/vesta_update" --version | grep -q "5.11" || fail "the packaged program does not tell its release"
# The manual page lists the options --help lists.
manual=$(zcat "$out/root/usr/share/man/man1/vesta_update.1.gz")
for option in $("$out/root/usr/bin/vesta_update" --help | grep -o -- '--[a-z]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" <<<"$manual" || fail "the manual page lacks $option"
done

if command -v lintian >/dev/null; then
    # Errors fail the package; warnings are printed for the record.
    lintian --tag-display-limit 0 "$deb" | tee "$out/lintian.txt" || true
    if grep -q "^E:" "$out/lintian.txt"; then fail "lintian reports errors"; fi
fi
echo "package: $(basename "$deb") checked"
