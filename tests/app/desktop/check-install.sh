#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-install.sh <build-dir> <version>: installs into a temporary prefix, checks the installed files with
# their validators, then starts the installed program offscreen and watches it load its driver
# library from the prefix.
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'kill "${program:-}" 2>/dev/null || true; rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.quarn.QuarnTerm
for file in bin/QuarnTerm lib/quarnterm/libZUkqio.so share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/man/man1/QuarnTerm.1.gz share/icons/hicolor/scalable/apps/$id.svg; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/QuarnTerm" ] || fail "the program is not executable"
for side in 16 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${side}x${side}/apps/$id.png
    file -b "$png" | grep -q "PNG image data, $side x $side" || fail "$png is not a $side by $side PNG"
done
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo names another release"
grep -q "<project_license>MIT</project_license>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo names another licence"
manual=$prefix/share/man/man1/QuarnTerm.1.gz
warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page: $warnings"
for topic in ZUKQIO_SIMULATE ZUKQIO_PORTS ZUKQIO_LIBRARY dialout settings-file FILES; do
    zgrep -q "$topic" "$manual" || fail "the man page does not tell of $topic"
done

# Nothing of the build tree may be needed: no search path into it, the library loaded from the prefix.
if readelf -d "$prefix/bin/QuarnTerm" | grep -E "RPATH|RUNPATH" | grep -qF "$build"; then
    fail "the program searches the build tree"
fi
log=$prefix/program.log
env -u ZUKQIO_LIBRARY QT_QPA_PLATFORM=offscreen ZUKQIO_SIMULATE=board LD_DEBUG=files \
    "$prefix/bin/QuarnTerm" 2>"$log" &
program=$!
# The library is loaded while the window is built; a loaded machine may take a while.
for _ in $(seq 600); do
    grep -q "file=$prefix/lib/quarnterm/libZUkqio.so .*dynamically loaded" "$log" && break
    kill -0 "$program" 2>/dev/null || fail "the installed program ended: $(tail -5 "$log")"
    sleep 0.1
done
grep -q "file=$prefix/lib/quarnterm/libZUkqio.so .*dynamically loaded" "$log" ||
    fail "the installed program did not load its driver library"
sleep 1
kill -0 "$program" 2>/dev/null || fail "the installed program ended after loading its library"
echo "installed into $prefix and started"
