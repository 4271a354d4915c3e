#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build.sh [build-dir] [cmake options...]: configures and builds the whole project.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
