#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fuzz-settings.sh [seconds] [build-dir]: fuzzes the settings file parser for that long (default 60 s).
exec "$(dirname "$0")/fuzz.sh" fuzz_settings tests/app/settings/fuzz settings.dict "${1:-60}" ${2:+"$2"}
