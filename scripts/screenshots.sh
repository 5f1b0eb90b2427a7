#!/usr/bin/env bash
# Takes the README's pictures of the window into docs/ (or the folder given):
# builds, runs the screenshot tool under Xvfb, reduces the pictures to 64 colours.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --screenshots
scripts/build.sh
out="$(realpath -m "${1:-docs}")"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" build/shell/qt/tools/qt_screenshots "$out"
for picture in box-training dialogs window-history window-training; do
  convert "$out/$picture.png" +dither -colors 64 "$out/$picture.png"
done
