#!/usr/bin/env bash
# Runs the built velk as a new user would: in a clean folder, on the bundled
# sample, with its own configuration folder; checks the output and the files.
set -euo pipefail
velk=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source/data/iris-train.net" "$source/data/iris-test.tes" "$work/"
cd "$work"
export XDG_CONFIG_HOME="$work/config"

fail() { echo "velk_session: $*" >&2; exit 1; }

# Read whole before matching: grep -q ends at the first match, and under
# pipefail the writer's broken pipe would fail the check.
"$velk" --version > version.txt && grep -q '^velk ' version.txt || fail "--version"
"$velk" --help > help.txt && grep -q 'usage: velk' help.txt || fail "--help"

cat > session.txt <<'SCRIPT'
# a first session
create iris-train
mode velk2
train
test iris-test.tes iris-result
extract iris-rules
exit
SCRIPT
"$velk" -f session.txt > out.txt 2> err.txt || fail "session failed: $(cat err.txt)"
grep -q '^Success: Created Instances.$' out.txt || fail "no create report"
grep -q '^Training Results (VELK-2) for iris-train: ' out.txt || fail "no training results"
grep -q '^Accuracy Results (VELK-2) for iris-test: ' out.txt || fail "no accuracy results"
for f in iris-train.log iris-result.out iris-rules.rul config/velkarion/velk.stp; do
  [ -s "$f" ] || fail "missing $f"
done
grep -q '^LEARN_MODE 1$' config/velkarion/velk.stp || fail "exit did not keep the mode"
# ShowFiles is on by default: the result paths are printed instead of opened.
grep -qx 'iris-rules.rul' out.txt || fail "rule file path not printed"

# The next start-up reads the saved mode; a failed command gives status 1.
if "$velk" -c "train" > /dev/null 2> err2.txt; then fail "train on an empty table succeeded"; fi
grep -q '^Error: At least one instance needs to be loaded!$' err2.txt || fail "no training error"
if echo "extract x" | XDG_CONFIG_HOME="$work/fresh" "$velk" 2> err3.txt; then fail "extract in VELK-1 succeeded"; fi
grep -q '^Failure: Can not extract rules in Learn Mode VELK_1.$' err3.txt || fail "no mode refusal"
# A script that cannot be read is an error (status 2), not an empty session.
for script in /dev/zero "$work"; do
  status=0
  "$velk" -f "$script" > /dev/null 2> err4.txt || status=$?
  [ "$status" -eq 2 ] || fail "velk -f $script gave status $status"
  grep -q "^velk: " err4.txt || fail "no message for velk -f $script"
done
echo "velk_session: ok"
