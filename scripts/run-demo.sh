#!/usr/bin/env bash
# Installs what the suite needs, builds it and runs the main job on the bundled sample
# installation: textengine on a sample medical text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset scripts >/dev/null
# Only what the job runs: the engine, its language data and the sample installation.
cmake --build build -j "$(nproc)" --target textengine
export ORVANTIDE_ROOT="$PWD/build/root"
# Translates the sample medical text with the sample installation's medical style; -y prints
# each sentence as it is finished (add -r FILE for the result property list). Extra arguments
# go to textengine.
demo=(build/engine/driver/textengine -m -y
  -i "$ORVANTIDE_ROOT/Library/Application Support/Orvantide/Hesperon/TranslationStyle.plist" -s 0
  -e data/samples/medical.txt "$@")
# textengine prints Shift-JIS (Mac Japanese), as its callers expect; the lines are converted to
# the reader's encoding (UTF-8 where the locale names none that holds Japanese), whether they go
# to a terminal, a pager or a log.
charmap=$(locale charmap 2>/dev/null || true)
case "$charmap" in
  SHIFT_JIS|CP932) exec "${demo[@]}" ;;
  ""|ANSI_X3.4-1968|ISO-8859-*) charmap=UTF-8 ;;
esac
"${demo[@]}" | iconv -c -f CP932 -t "$charmap"
