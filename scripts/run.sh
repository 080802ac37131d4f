#!/usr/bin/env bash
# Installs what is missing, builds the programs of the release tree (not its tests or
# benchmarks) and starts the IDE, qorlan, from the tree's bin/ folder, which is laid out as an
# installation. Arguments go to qorlan (a file named there opens in a tab). Without a display,
# qorlan runs under a virtual X server: it saves a screenshot of its window, says where, and
# closes again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
build=${QORLAN_BUILD:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQORLAN_TESTS=OFF
cmake --build "$build" --target programs
bin="$top/$build/bin"
qorlan="$bin/qorlan"
if [[ ! -x $qorlan ]]; then
  echo "run.sh: $qorlan was not built (is wxWidgets installed?)" >&2
  exit 1
fi
echo "run.sh: the programs are in $bin:"
(cd "$bin" && ls)
if [[ -n ${DISPLAY:-} ]]; then
  exec "$qorlan" "$@"
fi
shots="$top/$build/screenshots"
mkdir -p "$shots"
shot="$shots/qorlan-$(date +%Y%m%d-%H%M%S).png"
xvfb-run -a -s "-screen 0 1280x800x24" "$qorlan" "--screenshot=$shot" --quit "$@"
echo "run.sh: screenshot of qorlan: $shot"
