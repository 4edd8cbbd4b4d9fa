#!/usr/bin/env bash
# scripts/install-desktop-entries.sh on the staged installation, into a private XDG data folder:
# every bundle's entry arrives under its own name with the suite's icon, names the application
# for what it does in English and Japanese under a category a desktop menu expects, and passes
# desktop-file-validate; nothing of the user's is replaced, and --uninstall takes exactly those
# back. With --root, the entries start the programs of that installation, wherever it lies.
#   InstallDesktopEntriesTest.sh <source folder> <staged root>
set -euo pipefail
source_dir="$1"
root="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
install() { XDG_DATA_HOME="$1" HOME="$1" bash "$source_dir/scripts/install-desktop-entries.sh" "${@:2}"; }

mkdir -p "$data/applications"
echo "[Desktop Entry]" > "$data/applications/mine.desktop"
install "$data" --root "$root" > /dev/null

# The main categories of the freedesktop menu specification.
main_categories="AudioVideo Audio Video Development Education Game Graphics Network Office Science Settings System Utility"
for app in OrvantideMenu Ruvarodevuzi Vizuzuruz OrvantideManager Handkit OrvantideUpdater; do
  entry="$data/applications/orvantide-$app.desktop"
  [ -f "$entry" ] || fail "no entry for $app"
  grep -qx "Icon=orvantide" "$entry" || fail "$app has no icon"
  name=$(sed -n 's/^Name=//p' "$entry")
  [ -n "$name" ] && [ "$name" != "$app" ] || fail "$app's entry is named by its code name: '$name'"
  for key in 'Name\[ja\]' GenericName 'GenericName\[ja\]' Comment 'Comment\[ja\]'; do
    grep -q "^$key=." "$entry" || fail "$app's entry has no $key"
  done
  first=$(sed -n 's/^Categories=\([^;]*\);.*/\1/p' "$entry")
  [[ " $main_categories " == *" $first "* ]] || fail "$app's entry stands under no main category: $(grep ^Categories= "$entry")"
  if command -v desktop-file-validate > /dev/null; then
    problems=$(desktop-file-validate "$entry" 2>&1) || fail "$app's entry does not validate: $problems"
  fi
  program=$(sed -n 's/^Exec=env ORVANTIDE_ROOT="[^"]*" "\([^"]*\)".*/\1/p' "$entry")
  [ -x "$program" ] || fail "$app's Exec names no program: $(grep ^Exec= "$entry")"
done
grep -q '^Categories=Utility;' "$data/applications/orvantide-Handkit.desktop" || fail "Handkit is not among the utilities"
[ -f "$data/icons/hicolor/scalable/apps/orvantide.svg" ] || fail "no icon installed"
[ -f "$data/applications/mine.desktop" ] || fail "the user's own entry went"

install "$data" --uninstall
! ls "$data/applications"/orvantide-*.desktop > /dev/null 2>&1 || fail "--uninstall left entries"
[ -f "$data/applications/mine.desktop" ] || fail "--uninstall took the user's own entry"

# An installation elsewhere (its path with a blank and a dollar): the entries start its programs,
# not those of the installation the build staged.
other="$data/other \$place/root"
bundle="$other/Applications/Hesperon.localized/Handkit.app/Contents"
mkdir -p "$bundle/MacOS" "$bundle/Resources"
find "$root" -path '*/Hesperon.localized/Handkit.app/Contents/Resources/Handkit.desktop' -exec cp {} "$bundle/Resources/" \;
printf '#!/bin/sh\necho "$ORVANTIDE_ROOT" > "$(dirname "$0")/started"\n' > "$bundle/MacOS/Handkit"
chmod +x "$bundle/MacOS/Handkit"
install "$data/elsewhere" --root "$other" > /dev/null
entry="$data/elsewhere/applications/orvantide-Handkit.desktop"
if command -v desktop-file-validate > /dev/null; then
  problems=$(desktop-file-validate "$entry" 2>&1) || fail "the entry of an installation elsewhere does not validate: $problems"
fi
# The Exec line run as a desktop runs it: unquoted by the entry's rules, without a shell.
python3 - "$entry" <<'PY' || fail "the entry does not start the other installation's program: $(grep ^Exec= "$entry")"
import re, subprocess, sys
exec_line = next(l[5:] for l in open(sys.argv[1], encoding="utf-8").read().splitlines() if l.startswith("Exec="))
value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(m.group(1), "\\" + m.group(1)), exec_line)
argv, word, quoted, i = [], None, False, 0
while i < len(value):
    c = value[i]
    if quoted and c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
        word, i = (word or "") + value[i + 1], i + 2
        continue
    if c == '"':
        quoted, word = not quoted, word or ""
    elif c == " " and not quoted:
        if word is not None: argv.append(word)
        word = None
    else:
        word = (word or "") + c
    i += 1
if word is not None: argv.append(word)
subprocess.run([a.replace("%%", "%") for a in argv], check=True)
PY
[ "$(cat "$bundle/MacOS/started")" = "$other" ] || fail "the program was not told its installation"
echo "1 passed, 0 failed"
