#!/usr/bin/env bash
# Puts the suite's applications into the user's desktop menu: each staged bundle carries its
# .desktop entry in Contents/Resources; this copies them into the user's XDG applications
# folder (named "orvantide-<entry>" so that nothing of the user's is replaced) with the suite's
# icon, and registers the launcher's URL scheme. --uninstall removes what it installed.
#
#   bash scripts/install-desktop-entries.sh [--root ROOT] [--general] [--uninstall]
#
# ROOT is the installation to start the applications from: $ORVANTIDE_ROOT, else the sample
# installation the build stages in build/root. The medical edition's applications are
# installed ("Hesperon" folders); --general installs the general edition's ("ZelkoEiwa").
set -euo pipefail
cd "$(dirname "$0")/.."

root="${ORVANTIDE_ROOT:-$PWD/build/root}"
uninstall=false
edition=Hesperon
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root="${2:?--root takes a folder}"; shift ;;
    --uninstall) uninstall=true ;;
    --general) edition=ZelkoEiwa ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "install-desktop-entries: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

# An argument of an entry's Exec line: quoted, with the characters the desktop entry
# specification reserves escaped inside the quotes (backslashes twice over) and % doubled.
quoted() {
  local t=$1
  t=${t//\\/\\\\\\\\}; t=${t//\"/\\\\\"}; t=${t//\`/\\\\\`}; t=${t//\$/\\\\\$}; t=${t//%/%%}
  printf '"%s"' "$t"
}

data="${XDG_DATA_HOME:-$HOME/.local/share}"
applications="$data/applications"
icon_dir="$data/icons/hicolor/scalable/apps"

if $uninstall; then
  rm -f "$applications"/orvantide-*.desktop "$icon_dir/orvantide.svg"
else
  root="$(cd "$root" 2>/dev/null && pwd)" || { echo "install-desktop-entries: no installation at $root (build first)" >&2; exit 1; }
  mkdir -p "$applications" "$icon_dir"
  cp data/icons/orvantide.svg "$icon_dir/orvantide.svg"
  count=0
  while IFS= read -r -d '' entry; do
    target="$applications/orvantide-$(basename "$entry")"
    # The entry starts the program of the bundle it came with, in this installation (the build
    # wrote the path of the installation it staged), and the program is told that installation
    # in its environment. Both paths are quoted as the desktop entry specification asks: its
    # reserved characters escaped within the quotes. Every entry gets the suite's icon unless
    # its bundle has one of its own.
    contents="$(dirname "$(dirname "$entry")")"
    program="$contents/MacOS/$(basename "$(dirname "$contents")" .app)"
    ROOT_ARG="$(quoted "$root")" PROGRAM_ARG="$(quoted "$program")" awk -v icon="orvantide" '
      /^Exec="[^"]*"/ {
        rest = substr($0, 7); rest = substr(rest, index(rest, "\"") + 1)
        $0 = "Exec=env ORVANTIDE_ROOT=" ENVIRON["ROOT_ARG"] " " ENVIRON["PROGRAM_ARG"] rest
      }
      /^Icon=/ { has_icon = 1; if ($0 == "Icon=") next }
      { print }
      END { if (!has_icon) print "Icon=" icon }
    ' "$entry" > "$target.tmp"
    mv "$target.tmp" "$target"
    count=$((count + 1))
  done < <(find "$root" -path "*/$edition*.app/Contents/Resources/*.desktop" -print0 | sort -z)
  if [ "$count" -eq 0 ]; then
    echo "install-desktop-entries: no application bundles under $root (build first)" >&2
    exit 1
  fi
  echo "Installed $count desktop entries into $applications"
fi
# The desktop learns the new entries and the launcher's URL scheme.
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$applications" || true; fi
if command -v gtk-update-icon-cache >/dev/null 2>&1; then gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true; fi
