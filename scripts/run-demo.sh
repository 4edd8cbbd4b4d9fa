#!/usr/bin/env bash
# Installs what the suite needs, builds it and runs the main job on the bundled sample
# installation: textengine on a sample medical text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The build's image makers run Qt, which wants a private runtime folder; a shell without a
# desktop session (a root console, a container) has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
cmake --preset scripts >/dev/null
# Only what the job runs: the engine, its language data and the sample installation.
cmake --build build -j "$(nproc)" --target textengine
exec bash scripts/demo.sh "$@"
