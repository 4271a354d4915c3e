#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# test-tsan.sh [build-dir]: builds the transfer, device and driver tests with ThreadSanitizer and
# runs them. Only those targets are built, so the run stays short.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tsan}
tests=(test_transfer_passes test_transfer_workers tst_uart tst_uart_board tst_driverarguments
       tst_driversimulator tst_driverserialports tst_driverwaits tst_usbserialdiscovery tst_serialportworkers)
# tst_drivernetworkports stays out: this toolchain's ThreadSanitizer misses the timed lock of
# std::timed_mutex (pthread_mutex_clocklock) and then reports its unlock as one of an unlocked mutex.
cmake -S "$root" -B "$build" -G Ninja -DQUARN_TSAN=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${tests[@]}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
# The kernel may place mappings where this toolchain's ThreadSanitizer does not expect them.
run=()
if command -v setarch >/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R "^($(IFS='|'; echo "${tests[*]}"))\$"
