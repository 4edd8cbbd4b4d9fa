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
export ORVANTIDE_ROOT="$PWD/build/root"
# Translates the sample medical text with the sample installation's medical style; -y prints
# each sentence as it is finished (add -r FILE for the result property list). Extra arguments
# go to textengine. textengine ends by echoing its source text and result for its callers
# ("1[...]", "2[]"); the demo shows that only with ORVANTIDE_DEMO_ECHO=1.
demo=(build/engine/driver/textengine -m -y
  -i "$ORVANTIDE_ROOT/Library/Application Support/Orvantide/Hesperon/TranslationStyle.plist" -s 0
  -e data/samples/medical.txt "$@")
# textengine prints Shift-JIS (Mac Japanese), as its callers expect; the lines are converted to
# the reader's encoding (UTF-8 where the locale names none that holds Japanese), whether they go
# to a terminal, a pager or a log.
without_echo() {
  if [ "${ORVANTIDE_DEMO_ECHO:-0}" = 1 ]; then cat; else LC_ALL=C awk 'echo { next } /^1\[/ { echo = 1; next } { print }'; fi
}
charmap=$(locale charmap 2>/dev/null || true)
case "$charmap" in
  SHIFT_JIS|CP932) "${demo[@]}" | without_echo; exit ;;
  ""|ANSI_X3.4-1968|ISO-8859-*) charmap=UTF-8 ;;
esac
"${demo[@]}" | without_echo | iconv -c -f CP932 -t "$charmap"
