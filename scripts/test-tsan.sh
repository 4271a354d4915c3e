#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-tsan.sh [build-dir] [cmake options...]: builds with ThreadSanitizer the tests that start
# threads (transfer, device, driver, the console, and the window's connect, reconnect, paste and flood tests)
# and runs them, together with the check that a deliberate race is still reported. Only those
# targets are built, so the run stays short.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tsan}
shift || true
targets=(tst_transfer_passes tst_transfer_workers tst_render_gate tst_uart tst_uart_board
         tst_driverarguments tst_driversimulator tst_driverserialports tst_driverwaits
         tst_usbserialdiscovery tst_serialportworkers tst_connect tst_controlchannel tst_input
         tst_drivernetworkports tst_timedmutex tst_reconnect tst_reconnect_calls tst_consoleview
         tst_consoleshell tst_consolepage tst_tsanrace)
cmake -S "$root" -B "$build" -G Ninja -DQUARN_TSAN=ON -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
# Qt is not built with ThreadSanitizer: its own loads, stores and locks are out of its sight, and
# only what Qt does through the C library (copies, allocations) would be seen, without the locks
# that order it. ignore_noninstrumented_modules leaves those out too, so Qt is seen as the black box
# it is; every access our code makes is still checked, whatever Qt frames lie around it, as the
# race check shows in every run. Where Qt's locks order our own accesses, sanitizer/HappensBefore.h
# says so.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$root/scripts/tsan.supp"
# The kernel may place mappings where this toolchain's ThreadSanitizer does not expect them.
run=()
if command -v setarch >/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi
# The race check runs as one test per case, named after its target.
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
    -R "^($(IFS='|'; echo "${targets[*]}")|tst_tsanrace_.*)\$"
