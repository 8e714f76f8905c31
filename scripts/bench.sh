#!/usr/bin/env bash
# Builds and runs the folder tree benchmark under Wine and Xvfb.
#   bash scripts/bench.sh [options for folder_tree_bench]
# for example --sizes=1000,10000 --shapes=deep-ascii --reps=1 --no-profile
# PARCELON_BUILD_DIR selects the build folder (default build). The data
# folders are generated on the first run into BUILD_DIR/bench-cache and
# reused; the report is also written to BUILD_DIR/bench-results.txt.
# The benchmark is not part of the tests: it passes or fails nothing.
# The display, Wine's server and the program share one processor unless
# --all-cpus is given: on a virtual machine each request to a server that
# waits on another processor costs the time to wake that processor (see
# bench/README.md, "The machine"), which Windows does not have.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/build.sh >/dev/null
build=$(cd "$BUILD_DIR" && pwd)
mkdir -p "$build/bench-cache"
# Wine sees the Unix root as drive Z:.
cache="Z:$(echo "$build/bench-cache" | tr / '\\')"
pin=(taskset -c 0)
args=()
for a in "$@"; do
  if [ "$a" = --all-cpus ]; then pin=(); else args+=("$a"); fi
done
# A server left running on other processors would not be pinned.
WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
{
  echo "processors: ${pin[*]:-all of them} ($(nproc) online)"
  "${pin[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash scripts/in-display.sh "$BUILD_DIR" \
    wine "$build/bin/folder_tree_bench.exe" "$cache" "${args[@]}"
} | tee "$build/bench-results.txt"
