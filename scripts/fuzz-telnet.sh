#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fuzz-telnet.sh [seconds] [build-dir]: fuzzes the telnet parser of network ports for that long
# (default 60 s).
exec "$(dirname "$0")/fuzz.sh" fuzz_telnet tests/driver/fuzz telnet.dict "${1:-60}" ${2:+"$2"}
