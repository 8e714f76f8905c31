#!/usr/bin/env bash
# Takes pictures of both dialogs as the user sees them, under Wine and Xvfb,
# into build/bin/screenshots (select.bmp, setup.bmp). Copies worth keeping go
# to tests/reference. Nothing is compared: this is for a person to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/build.sh >/dev/null
build=$(cd "$BUILD_DIR" && pwd)
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash scripts/in-display.sh "$BUILD_DIR" \
  bash -c "cd '$build/bin' && wine '$build/bin/dialog_pictures.exe'"
