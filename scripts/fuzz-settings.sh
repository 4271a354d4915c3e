#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fuzz-settings.sh [seconds] [build-dir]: builds the settings file fuzz target with clang and runs it
# for that long (default 60 s). New inputs go to fuzz-out/corpus, crashing ones to fuzz-out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_settings -j2
out=$root/fuzz-out
mkdir -p "$out/corpus"
"$build/bin/fuzz_settings" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
    -dict="$root/tests/app/settings/fuzz/settings.dict" -artifact_prefix="$out/" \
    "$out/corpus" "$root/tests/app/settings/fuzz/corpus"
