#!/usr/bin/env bash
# Installs what is missing, builds the test tree (AddressSanitizer + UBSan) with the benchmarks,
# so that one that no longer compiles fails here, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
build=${QORLAN_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQORLAN_SANITIZE=ON -DQORLAN_WERROR=ON -DQORLAN_BENCH=ON
cmake --build "$build"
jobs=$(nproc)
cd "$build"
runner=()
if command -v xvfb-run >/dev/null 2>&1; then runner=(xvfb-run -a); fi
"${runner[@]}" ctest --output-on-failure -j "$jobs"
