#!/usr/bin/env bash
# Installs the Debian packages the suite builds and tests with.
# Idempotent: quiet when everything is there, apt-get update only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3 mold
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev libplist++-dev
  libicu-dev
  libsqlite3-dev
  libmecab-dev mecab mecab-ipadic-utf8
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-image-formats-plugins
  qt6-translations-l10n
  libcurl4-openssl-dev
  libxml2-dev libzip-dev
  fonts-ipafont-gothic
  libssl-dev
  libpoppler-cpp-dev
  file
  xdg-utils desktop-file-utils
  antiword
  alsa-utils
  edict enamdict wordnet-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
