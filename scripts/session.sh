#!/usr/bin/env bash
# A headless session on the bundled iris sample (CSV with names) with the
# built `velk`: create the instances, train in VELK-2, check the accuracy and
# extract the rules, then print the results. Works in a fresh folder (printed at the end)
# with its own setup file, so the repository and your settings stay as they are.
#   scripts/session.sh [FOLDER]     default: a new folder under /tmp
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
velk=${VELK:-$root/build/shell/cli/velk}
[ -x "$velk" ] || { echo "session.sh: $velk is not built (run scripts/build.sh)" >&2; exit 1; }

work=${1:-$(mktemp -d -t velk-session.XXXXXX)}
mkdir -p "$work"
cp "$root/data/iris-train.csv" "$root/data/iris-test.csv" "$work/"
cd "$work"
export XDG_CONFIG_HOME="$work/config"

echo "== velk session in $work"
"$velk" <<'SCRIPT'
# Show Files off: success boxes instead of result paths.
showfiles
create iris-train.csv
mode velk2
train
test iris-test.csv iris-test-result.out
extract iris-rules.rul
save iris-model.sav
exit
SCRIPT

echo
echo "== iris-test-result.out (first and last lines)"
head -n 7 iris-test-result.out
echo "..."
tail -n 1 iris-test-result.out; echo
echo
echo "== iris-test-result.predictions.csv (first lines)"
head -n 4 iris-test-result.predictions.csv
echo "..."
echo
echo "== iris-rules.named.rul (first two rules)"
awk '/^RULE 3:/ { exit } { print }' iris-rules.named.rul
echo "..."
echo
echo "== files"
ls -l "$work"
