#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fuzz-modem.sh xmodem|ymodem [seconds] [build-dir]: fuzzes that receiving engine for that long
# (default 60 s).
exec "$(dirname "$0")/fuzz.sh" "fuzz_${1:?xmodem or ymodem}_receive" tests/transfer/protocols/fuzz modem.dict \
    "${2:-60}" ${3:+"$3"}
