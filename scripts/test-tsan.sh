#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-tsan.sh [build-dir] [cmake options...]: builds with ThreadSanitizer every test labelled
# "threaded" (quarn_add_test's THREADED, tests/CMakeLists.txt), together with the checks that a
# deliberate race is still reported, and runs them. Only their targets are built, so the run stays
# short, and a new threaded test is never left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tsan}
shift || true
cmake -S "$root" -B "$build" -G Ninja -DQUARN_TSAN=ON -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
ctest --test-dir "$build" -L threaded --show-only=json-v1 >"$build/threaded-tests.json"
mapfile -t targets < <(cmake -DTESTS="$build/threaded-tests.json" -P "$root/scripts/threaded-targets.cmake" 2>&1)
if [ "${#targets[@]}" -eq 0 ]; then
    echo "no test is labelled threaded" >&2
    exit 1
fi
cmake --build "$build" --target "${targets[@]}"
# Qt is not built with ThreadSanitizer: its own loads, stores and locks are out of its sight, and
# only what Qt does through the C library (copies, allocations) would be seen, without the locks
# that order it. ignore_noninstrumented_modules leaves those out too, so Qt is seen as the black box
# it is; every access our code makes is still checked, whatever Qt frames lie around it, as the
# race checks show in every run. A block a worker hands to Qt is therefore first read by our own
# code. Where Qt's locks order our own accesses, sanitizer/HappensBefore.h says so.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$root/scripts/tsan.supp"
# The kernel may place mappings where this toolchain's ThreadSanitizer does not expect them.
run=()
if command -v setarch >/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -L threaded
