#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-package.sh <build-dir> <version>: builds the Debian package into a temporary folder and
# checks its control fields and contents, and with lintian where it is installed.
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/quarnterm_"$version"_*.deb) || fail "no package quarnterm_$version"

[ "$(dpkg-deb -f "$deb" Package)" = quarnterm ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fail "the description has no long part"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# From shlibdeps: the C and C++ run times and the Qt libraries the program links; beside them the
# windowing plugins, without which the program cannot open its window.
packages=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    grep -qxF "$library" <<<"$packages" || fail "Depends lacks $library"
done
if grep -qxF libqt6svg6 <<<"$packages"; then
    fail "Depends names the icon painter's SVG library"
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
id=org.quarn.QuarnTerm
for file in ./usr/bin/QuarnTerm ./usr/lib/quarnterm/libZUkqio.so ./usr/share/applications/$id.desktop \
    ./usr/share/metainfo/$id.metainfo.xml ./usr/share/man/man1/QuarnTerm.1.gz \
    ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/icons/hicolor/48x48/apps/$id.png \
    ./usr/share/doc/quarnterm/copyright ./usr/share/doc/quarnterm/changelog.gz; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
# Only the program and what it needs: no tests, benchmarks or build tools.
unexpected=$(grep -v -e '/$' -e '^./usr/share/' -e '^./usr/bin/QuarnTerm$' \
    -e '^./usr/lib/quarnterm/libZUkqio.so$' <<<"$contents" || true)
[ -z "$unexpected" ] || fail "the package holds more: $unexpected"

dpkg-deb -x "$deb" "$out/root"
"$(dirname "$0")/check-copyright.pl" "$out/root/usr/share/doc/quarnterm/copyright" || fail "the copyright file"
changelog=$out/changelog
gunzip -c "$out/root/usr/share/doc/quarnterm/changelog.gz" >"$changelog"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
    fail "the changelog's newest entry is not $version"

if command -v lintian >/dev/null; then
    # Informational tags are shown, and the README's packaging section names each; errors and
    # warnings fail.
    lintian --display-info --fail-on error,warning "$deb" || fail "lintian"
else
    echo "lintian is not installed: the package is not linted"
fi
echo "$deb checked"
