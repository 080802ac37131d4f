#!/usr/bin/env bash
# Installs what is missing, builds the release tree and runs the main program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
build=${QORLAN_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQORLAN_TESTS=OFF
cmake --build "$build"
if (($#)); then exec "$build/cli/qortool" "$@"; else exec "$build/cli/qortool" demo; fi
