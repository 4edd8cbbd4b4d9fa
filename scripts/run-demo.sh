#!/usr/bin/env bash
# Installs what the suite needs, builds it and runs the main job on the bundled sample
# installation: textengine on a sample medical text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
export ORVANTIDE_ROOT="$PWD/build/root"
if [ -x build/engine/driver/textengine ]; then
  exec build/engine/driver/textengine "$@"
fi
echo "textengine is not built yet; the platform layers are:" && ctest --test-dir build -N | tail -n 1
