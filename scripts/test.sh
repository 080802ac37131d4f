#!/usr/bin/env bash
# Installs what is missing, builds the test tree (AddressSanitizer + UBSan) with the benchmarks,
# so that one that no longer compiles fails here, and runs every test.
#
#   scripts/test.sh           every test (what CI runs)
#   scripts/test.sh --fast    all but the tests labelled "slow": the stress and fuzz-style suites,
#                             those against the simulated target and the format and layering
#                             checks of the whole tree, for the edit-test loop
#
# QORLAN_TEST_BUILD names another build tree; QORLAN_TEST_JOBS the number of build jobs (all
# cores). Twice as many tests as that run at once (QORLAN_CTEST_JOBS): most of them spend their
# time waiting on the simulated target, a pseudo-terminal, a child program or a window, and with
# one test per core the cores stood idle for most of the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
selection=()
for argument in "$@"; do
  case $argument in
  --fast) selection=(-LE slow) ;;
  *)
    echo "usage: scripts/test.sh [--fast]" >&2
    exit 2
    ;;
  esac
done
bash scripts/install-deps.sh
build=${QORLAN_TEST_BUILD:-build-test}
jobs=${QORLAN_TEST_JOBS:-$(nproc)}
test_jobs=${QORLAN_CTEST_JOBS:-$((2 * jobs))}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQORLAN_SANITIZE=ON -DQORLAN_WERROR=ON -DQORLAN_BENCH=ON
cmake --build "$build" -j "$jobs"
cd "$build"
runner=()
if command -v xvfb-run >/dev/null 2>&1; then runner=(xvfb-run -a); fi
"${runner[@]}" ctest --output-on-failure -j "$test_jobs" "${selection[@]}"
