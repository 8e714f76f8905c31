#!/usr/bin/env bash
# Fails every import of the library once, at each of its calls, and prints
# the table of outcomes (the test command runs the same sweep as the test
# FaultInjection.EveryImportFailingOnce).
#   bash scripts/fault-sweep.sh            every call
#   PARCELON_FAULT_SAMPLE=6 bash scripts/fault-sweep.sh   a sample
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/build.sh >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash scripts/in-display.sh "$BUILD_DIR" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -V -R '^FaultInjection\.'
