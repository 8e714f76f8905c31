#!/usr/bin/env bash
# Builds the committed HEAD twice, in two fresh clones in folders of
# different names and depths, and compares Parcelon.dll and the release
# archive byte for byte. Exit 0 when both are identical.
# (Not part of the test command: it costs two full library builds.)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
work=$(mktemp -d /tmp/parcelon-reproduce.XXXXXX)
trap 'rm -rf "$work"' EXIT
commit=$(git rev-parse HEAD)
dirs=("$work/one" "$work/second/clone-in-a-deeper-folder")
for d in "${dirs[@]}"; do
  mkdir -p "$(dirname "$d")"
  git clone -q --no-hardlinks . "$d"
  git -C "$d" checkout -q "$commit"
  echo "reproduce: building $commit in $d"
  cmake --preset mingw -S "$d" -B "$d/build" -DPARCELON_TESTS=OFF >/dev/null
  cmake --build "$d/build" --target package -j "$(nproc)" >/dev/null
done
status=0
for f in bin/Parcelon.dll dist/*.zip; do
  a=$(cd "${dirs[0]}/build" && sha256sum $f)
  b=$(cd "${dirs[1]}/build" && sha256sum $f)
  echo "reproduce: ${dirs[0]##*/}: $a"
  echo "reproduce: ${dirs[1]##*/}: $b"
  if [ "$a" = "$b" ]; then echo "reproduce: $f identical"; else echo "reproduce: $f DIFFERS"; status=1; fi
done
exit $status
