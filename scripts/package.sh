#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# package.sh [build-dir]: builds the program and makes its Debian package in the build folder.
# Install it with: sudo apt install ./<build-dir>/quarnterm_<version>_<arch>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build"
cd "$build"
cpack -G DEB
