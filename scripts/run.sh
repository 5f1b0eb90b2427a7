#!/usr/bin/env bash
# Sets up the machine, builds, and runs a session on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

# --- the window, where a display is available ------------------------------
# Opens in the folder of the bundled samples, so the file dialogs start there.
if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ -x build/shell/qt/velkarion ]; then
  cd data
  exec ../build/shell/qt/velkarion
fi

# --- headless session on the bundled sample ------------------------------
# create, train in VELK-2, check accuracy, extract rules; prints the results.
scripts/session.sh
