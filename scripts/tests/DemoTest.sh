#!/usr/bin/env bash
# scripts/demo.sh as a reader meets it: its first line says what was translated and how many
# sentences, not a bare count, and the Japanese follows; the engine's echo stays out.
#   DemoTest.sh <source folder> <textengine> <staged root>
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
output=$(LC_ALL=C.UTF-8 ORVANTIDE_DEMO_ENGINE="$2" ORVANTIDE_DEMO_ROOT="$3" bash "$1/scripts/demo.sh")
first=$(printf '%s\n' "$output" | head -1)
[[ "$first" =~ ^textengine\ translated\ [0-9]+\ sentences\ from\ English\ into\ Japanese ]] ||
  fail "the first line does not say what it counts: '$first'"
! printf '%s\n' "$output" | grep -qx '[0-9][0-9]*' || fail "a bare number stands on a line of its own"
printf '%s\n' "$output" | grep -q '患者' || fail "no Japanese translation follows: $output"
! printf '%s\n' "$output" | grep -q '^1\[' || fail "the engine's echo for its callers is shown"
echo "1 passed, 0 failed"
