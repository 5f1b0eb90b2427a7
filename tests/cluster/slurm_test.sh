#!/usr/bin/env bash
# The README's Slurm block, run as written against a private single-node
# Slurm of 2 CPUs (tests/cluster/private_slurm.sh) in a folder laid out as a
# fresh clone whose path holds blanks, both quotes, ';' and '$':
# every file the merges leave must equal byte for byte those of the same runs
# in one velk. Then two results are taken away: the merge names both jobs and
# prints the sbatch line that runs exactly those again, which, run as
# printed, brings the same files back. Skipped (status 77), saying why, where
# the machine can not run the daemons.
#   slurm_test.sh VELK SOURCE
set -euo pipefail
velk=$(realpath "$1")
source=$(realpath "$2")
fail() { echo "velk_slurm: $*" >&2; exit 1; }
. "$source/tests/cluster/cluster_fixture.sh"
. "$source/tests/cluster/private_slurm.sh"
if ! why=$(private_slurm_can_run); then
  echo "velk_slurm: skipped: $why"
  exit 77
fi
started=$(date +%s.%N)
work=$(mktemp -d)
cleanup() {
  private_slurm_stop
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"

block=$(documented_block slurm)
single="$work/single"
# Not a backslash: Slurm reads one in the path of a job's output file as an
# escape, and the task can not start.
split="$work/split \"it's\"; \$HOME end"
make_tree "$single"
make_tree "$split"

# The same runs in one velk.
mkdir "$single/runs"
(cd "$single" && "$velk" -c "runs 5; randomtest data/iris runs/iris 10 90 10" && "$velk" -c "batch data/sets runs/sets" &&
  "$velk" -c "cv data/iris.csv runs/iris-cv 10") > "$work/single.txt" 2>&1 ||
  fail "the runs in one velk failed: $(cat "$work/single.txt")"

private_slurm_start "$work/slurm" 2 || fail "the private Slurm did not start"
open=$(private_slurm_open_beyond_loopback)
[ -z "$open" ] || fail "the daemons listen beyond the loopback: $open"
# The jobs run as the submitter, in the folder sbatch was called from.
printf '%s\n' "$block" > "$split/block.sh"
(cd "$split" && PATH="$split/bin:$PATH" timeout 300 bash -euo pipefail block.sh) > "$work/block.txt" 2>&1 ||
  fail "the README's Slurm block failed: $(cat "$work/block.txt"; tail -5 "$work/slurm/slurmctld.log")"
merges=$(cat "$split"/velk-merge-*.out)
[ "$(grep -c '^Success: Merged' <<< "$merges")" -eq 3 ] || fail "not every merge succeeded: $merges"
grep -q "on 1 threads" "$split"/velk-job-*.out || fail "a task did not train on its one CPU"
count=$(compare_trees "$single" "$split") || exit 1
[ "$count" -ge 20 ] || fail "only $count files compared"

# Two results gone: the merge lists both and the line that reruns them.
list="$split/runs/iris.jobs"
jobs=$(wc -l < "$list")
[ "$jobs" -ge 3 ] || fail "the random test has only $jobs jobs"
rm "$split/runs/iris.job1.result" "$split/runs/iris.job$jobs.result"
rm "$split"/velk-merge-*.out
(cd "$split" && PATH="$split/bin:$PATH" "$split/bin/velk" -c "jobs merge runs/iris") > "$work/missing.txt" 2>&1 &&
  fail "the merge went on without two results"
rerun=$(grep '^or\|sbatch --array' "$work/missing.txt" | grep -o 'sbatch --array=.*') ||
  fail "the merge prints no sbatch line: $(cat "$work/missing.txt")"
case "$rerun" in
  "sbatch --array=1,$jobs scripts/velk_jobs.sbatch "*) ;;
  *) fail "the merge's sbatch line does not rerun jobs 1 and $jobs: $rerun" ;;
esac
grep -q "Jobs 1,$jobs of" "$work/missing.txt" || fail "the merge does not name both jobs: $(cat "$work/missing.txt")"
# Run as printed, each task on both CPUs of the node.
rm "$split"/velk-job-*.out
id=$(cd "$split" && PATH="$split/bin:$PATH" bash -c "${rerun/sbatch /sbatch --parsable --cpus-per-task=2 }") ||
  fail "the printed line failed: $rerun"
merge=$(cd "$split" && PATH="$split/bin:$PATH" sbatch --parsable --dependency=afterany:"$id" scripts/velk_merge.sbatch "$list")
private_slurm_wait_jobs "$id,$merge" 120 || fail "the rerun did not end"
grep -q '^Success: Merged' "$split"/velk-merge-*.out || fail "the merge after the rerun failed: $(cat "$split"/velk-merge-*.out)"
[ "$(grep -l "on 2 threads" "$split"/velk-job-*.out | wc -l)" -eq 2 ] ||
  fail "the rerun tasks did not train on their 2 CPUs: $(cat "$split"/velk-job-*.out)"
compare_trees "$single" "$split" > /dev/null || exit 1

private_slurm_stop
echo "velk_slurm: ok ($count files identical; $(echo "$(date +%s.%N) - $started" | bc | cut -c1-5) s)"
