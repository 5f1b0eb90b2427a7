#!/usr/bin/env bash
# Takes the README's pictures of the window into docs/ (or the folder given):
# builds, runs the screenshot tools under Xvfb (the progress drawing, boxes and
# dialogs; then the data, results, learning-curve, 2-D view and tuning front
# tabs on iris), reduces the pictures' colours to keep them small.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --screenshots
scripts/build.sh
out="$(realpath -m "${1:-docs}")"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" build/shell/qt/tools/qt_screenshots "$out"
xvfb-run -a -s "-screen 0 1280x800x24" build/shell/qt/tools/tab_screenshots . "$out"
for picture in box-training dialogs dialog-cross-validate window-history window-training; do
  convert "$out/$picture.png" +dither -colors 64 "$out/$picture.png"
done
# The charts' bands and fills need more shades.
for picture in window-data window-results window-cross-validation window-random-test window-curve window-2d-view window-tuning; do
  convert "$out/$picture.png" -colors 256 "$out/$picture.png"
done
