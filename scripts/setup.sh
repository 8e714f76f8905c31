#!/usr/bin/env bash
# Installs what building and testing Parcelon needs on Debian 12, and only
# what is missing: a second run finds everything present and does nothing.
set -euo pipefail

packages=(
  g++-mingw-w64-i686 binutils-mingw-w64-i686 cmake make
  wine wine32:i386 xvfb xauth
  googletest locales fonts-ipafont-gothic fonts-wine imagemagick zip
  clang libclang-rt-14-dev
)

sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  sudo_ dpkg --add-architecture i386
  missing+=("${packages[@]}")
else
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_ apt-get update -qq
  sudo_ apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes the ANSI code page from the Unix locale, which must exist: it
# needs ja_JP (932) to put Shift-JIS names on disk, and the code page tests
# run under en_US (1252), zh_CN (936) and hi_IN (a locale Windows has no
# ANSI code page for, so Wine runs with 65001, as Windows' "Beta: Use
# Unicode UTF-8" option does).
for loc in ja_JP en_US zh_CN hi_IN; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    echo "setup: generating the ${loc}.UTF-8 locale"
    sudo_ localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
