#!/usr/bin/env bash
# Runs a test program in a copy of the test prefix that looks like another
# desktop, the way Windows users have them:
#   run-in-prefix.sh VARIANT PROGRAM [ARGUMENTS...]
#   win10    the Windows 10/11 window frame (wider borders and caption)
#   dpi120, dpi144, dpi192   that many pixels per inch
#   contrast a high-contrast black colour scheme (black window and button
#            face, white text, a blue highlight), as the registry gives it
#            to every program from its start
#   cp1252, cp936, cp65001   that ANSI code page (Wine takes it from the
#            Unix locale; hi_IN has no Windows ANSI code page, so Wine runs
#            with 65001 as Windows does with its "Beta: Use Unicode UTF-8")
# Called by CTest inside scripts/in-display.sh, which has set WINEPREFIX to
# the base prefix. The copy is made once, under the build folder, and kept.
set -euo pipefail
variant=$1
shift
base=${WINEPREFIX:?run inside scripts/in-display.sh}
prefix="$base-$variant"
case $variant in
  win10) settings=("HKCU\\Control Panel\\Desktop\\WindowMetrics|CaptionHeight|REG_SZ|-345"
                   "HKCU\\Control Panel\\Desktop\\WindowMetrics|PaddedBorderWidth|REG_SZ|-60") ;;
  dpi*) settings=("HKCU\\Control Panel\\Desktop|LogPixels|REG_DWORD|${variant#dpi}")
        export PARCELON_EXPECT_DPI=${variant#dpi} ;;
  contrast) colours="HKCU\\Control Panel\\Colors"
            settings=("$colours|Window|REG_SZ|0 0 0" "$colours|WindowText|REG_SZ|255 255 255"
                      "$colours|ButtonFace|REG_SZ|0 0 0" "$colours|ButtonText|REG_SZ|255 255 255"
                      "$colours|Hilight|REG_SZ|0 128 255" "$colours|HilightText|REG_SZ|255 255 255")
            export PARCELON_EXPECT_SCHEME=contrast ;;
  cp1252) settings=(); export LC_ALL=en_US.UTF-8 PARCELON_EXPECT_ACP=1252 ;;
  cp936) settings=(); export LC_ALL=zh_CN.UTF-8 PARCELON_EXPECT_ACP=936 ;;
  cp65001) settings=(); export LC_ALL=hi_IN.UTF-8 PARCELON_EXPECT_ACP=65001 ;;
  *) echo "run-in-prefix: unknown variant $variant" >&2; exit 2 ;;
esac

export WINEPREFIX=$prefix PARCELON_DESKTOP=$variant PARCELON_CODEPAGE=$variant
if [ ! -f "$prefix/.parcelon-variant-ready" ]; then
  rm -rf "$prefix"
  cp -a "$base" "$prefix"
  for s in "${settings[@]}"; do
    IFS='|' read -r key name type data <<<"$s"
    wine reg add "$key" /v "$name" /t "$type" /d "$data" /f >/dev/null 2>&1
  done
  wineserver -w # the registry is written when the server ends
  touch "$prefix/.parcelon-variant-ready"
fi
# The settings are read when a program starts: a fresh server, persistent
# for this run, and Wine's background processes without our pipes.
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wine "$@"
