#!/usr/bin/env bash
# scripts/install-desktop-entries.sh on the staged installation, into a private XDG data folder:
# every bundle's entry arrives under its own name with the suite's icon, its program exists,
# nothing of the user's is replaced, and --uninstall takes exactly those back.
#   InstallDesktopEntriesTest.sh <source folder> <staged root>
set -euo pipefail
source_dir="$1"
root="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$data/applications"
echo "[Desktop Entry]" > "$data/applications/mine.desktop"
XDG_DATA_HOME="$data" HOME="$data" bash "$source_dir/scripts/install-desktop-entries.sh" --root "$root" > /dev/null

for app in OrvantideMenu Ruvarodevuzi Vizuzuruz OrvantideManager Handkit OrvantideUpdater; do
  entry="$data/applications/orvantide-$app.desktop"
  [ -f "$entry" ] || fail "no entry for $app"
  grep -qx "Icon=orvantide" "$entry" || fail "$app has no icon"
  grep -q "^Name=$app\$" "$entry" || fail "$app's entry names another program"
  program=$(sed -n 's/^Exec=env ORVANTIDE_ROOT="[^"]*" "\([^"]*\)".*/\1/p' "$entry")
  [ -x "$program" ] || fail "$app's Exec names no program: $(grep ^Exec= "$entry")"
done
[ -f "$data/icons/hicolor/scalable/apps/orvantide.svg" ] || fail "no icon installed"
[ -f "$data/applications/mine.desktop" ] || fail "the user's own entry went"

XDG_DATA_HOME="$data" HOME="$data" bash "$source_dir/scripts/install-desktop-entries.sh" --uninstall
! ls "$data/applications"/orvantide-*.desktop > /dev/null 2>&1 || fail "--uninstall left entries"
[ -f "$data/applications/mine.desktop" ] || fail "--uninstall took the user's own entry"
echo "1 passed, 0 failed"
