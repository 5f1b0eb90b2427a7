#!/usr/bin/env bash
# A random test, a batch and a cross-validation split into jobs and run by GNU parallel on this
# machine, in a folder whose path holds blanks, both quotes, ';', '$' and a
# backslash: the
# merged files must equal byte for byte those of the same runs in one velk.
set -euo pipefail
velk=$(realpath "$1")
source=$(realpath "$2")
command -v parallel > /dev/null || { echo "velk_jobs: GNU parallel is not installed (scripts/setup.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
fail() { echo "velk_jobs: $*" >&2; exit 1; }

split="$work/split \"it's\"; \$HOME \\ end"
single="$work/single"
for dir in "$split" "$single"; do
  mkdir -p "$dir"
  cp "$source/data/iris.net" "$dir/"
  cp "$source/tests/experiments/data/two_clusters.net" "$dir/set1.net"
  cp "$source/tests/experiments/data/three_classes.net" "$dir/set2.net"
  printf '2\nset1\nset2\n' > "$dir/runs.bat"
done

(cd "$single" && "$velk" -c "mode velk2; randomtest iris rt 10 90 20; batch runs bt; seed 5; cv iris ct 4") > /dev/null ||
  fail "the runs in one process failed"

cd "$split"
"$velk" -c 'mode velk2; jobs randomtest iris rt rt.jobs 10 90 20; jobs batch runs bt bt; seed 5; jobs cv iris ct 4 ct' > plan.txt ||
  fail "planning failed: $(cat plan.txt)"
[ "$(wc -l < rt.jobs)" -eq 5 ] || fail "the random test has not one line per run"
[ "$(wc -l < bt.jobs)" -eq 2 ] || fail "the batch has not one line per data set"
# Every line runs from any folder: the engine starts it in /.
(cd / && parallel -j 4 < "$split/rt.jobs" && parallel -j 2 < "$split/bt.jobs" && parallel -j 4 < "$split/ct.jobs") \
  > run.txt 2>&1 ||
  fail "a job failed: $(cat run.txt)"
[ "$(grep -c '^Success: Ran job' run.txt)" -eq 11 ] || fail "not every job ran: $(cat run.txt)"
"$velk" -c 'jobs merge rt; jobs merge bt.jobs; jobs merge ct' > merge.txt || fail "the merge failed: $(cat merge.txt)"

# The files of the runs: the reports, size table, test parts, Dummy.out,
# every training log and model, and the cross-validation's files.
count=0
for f in "$single"/*; do
  name=$(basename "$f")
  cmp -s "$f" "$split/$name" || fail "$name differs from the run in one process"
  count=$((count + 1))
done
[ "$count" -ge 23 ] || fail "only $count files compared"
[ -e "$single/p0.tes" ] && [ -e "$single/set2.sav" ] || fail "the runs in one process left no test part or model"

# The example runner merges by itself.
rm -f "$split"/rt.out "$split"/rt.pac
VELK="$velk" "$source/scripts/velk_jobs_parallel.sh" "$split/rt.jobs" -j 2 > runner.txt 2>&1 ||
  fail "the parallel runner failed: $(cat runner.txt)"
cmp -s "$single/rt.out" "$split/rt.out" || fail "the runner's merge differs"
bash -n "$source/scripts/velk_jobs.sbatch" || fail "the sbatch script does not parse"
echo "velk_jobs: ok ($count files identical)"
