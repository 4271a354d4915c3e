#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fuzz.sh target folder dictionary seconds [build-dir]: builds a libFuzzer target with clang and runs
# it for that long, from the seed corpus in folder/corpus. New inputs go to fuzz-out/target/corpus,
# crashing ones to fuzz-out/target/. At the lowest priority, so it never starves a build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
folder=$root/$2
dictionary=$folder/$3
seconds=$4
build=${5:-$root/build-fuzz}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_FUZZ=ON >/dev/null
cmake --build "$build" --target "$target" -j2
out=$root/fuzz-out/$target
mkdir -p "$out/corpus"
nice -n 19 "$build/bin/$target" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
    -dict="$dictionary" -artifact_prefix="$out/" "$out/corpus" "$folder/corpus"
