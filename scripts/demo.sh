#!/usr/bin/env bash
# The demo's job on a finished build (scripts/run-demo.sh installs and builds first): textengine
# on the sample medical text with the sample installation. Extra arguments go to textengine.
#   bash scripts/demo.sh [textengine arguments...]
# ORVANTIDE_DEMO_ENGINE and ORVANTIDE_DEMO_ROOT name another textengine and installation (the
# build's are the default).
set -euo pipefail
cd "$(dirname "$0")/.."
export ORVANTIDE_ROOT="${ORVANTIDE_DEMO_ROOT:-$PWD/build/root}"
# Translates the sample medical text with the sample installation's medical style; -y prints
# each sentence as it is finished (add -r FILE for the result property list). Extra arguments
# go to textengine. textengine ends by echoing its source text and result for its callers
# ("1[...]", "2[]"); the demo shows that only with ORVANTIDE_DEMO_ECHO=1.
demo=("${ORVANTIDE_DEMO_ENGINE:-build/engine/driver/textengine}" -m -y
  -i "$ORVANTIDE_ROOT/Library/Application Support/Orvantide/Hesperon/TranslationStyle.plist" -s 0
  -e data/samples/medical.txt "$@")
# textengine prints Shift-JIS (Mac Japanese), as its callers expect; the lines are converted to
# the reader's encoding (UTF-8 where the locale names none that holds Japanese), whether they go
# to a terminal, a pager or a log.
# Its first line is the number of sentences, for its callers; the demo says what that number is.
without_echo() {
  LC_ALL=C awk -v echo_too="${ORVANTIDE_DEMO_ECHO:-0}" '
    NR == 1 && /^[0-9]+$/ {
      print "textengine translated " $0 " sentence" ($0 == 1 ? "" : "s") " from English into Japanese (medical style):"
      print ""
      next
    }
    echo && echo_too != 1 { next }
    /^1\[/ && echo_too != 1 { echo = 1; next }
    { print }'
}
charmap=$(locale charmap 2>/dev/null || true)
case "$charmap" in
  SHIFT_JIS|CP932) "${demo[@]}" | without_echo; exit ;;
  ""|ANSI_X3.4-1968|ISO-8859-*) charmap=UTF-8 ;;
esac
"${demo[@]}" | without_echo | iconv -c -f CP932 -t "$charmap"
