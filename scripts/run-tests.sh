#!/usr/bin/env bash
# Installs what the suite needs, builds it and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The "scripts" preset (CMakePresets.json): optimised, without debug information, each
# directory's sources compiled together, in build/.
cmake --preset scripts ${CMAKE_ARGS:-} >/dev/null
cmake --build build -j "$(nproc)"
# Most tests wait on other processes, sockets and timers more than they compute: twice as many
# at once as there are cores keeps the cores busy.
ctest --test-dir build -j "$(( $(nproc) * 2 ))" --output-on-failure --timeout 300
