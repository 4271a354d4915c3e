#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program and starts it on the simulated devices (a Quarn Board, a dual and a single chip).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
export ZUKQIO_SIMULATE=${ZUKQIO_SIMULATE-board,dual,single}
exec "$root/build/bin/QuarnTerm" "$@"
