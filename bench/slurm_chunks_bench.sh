#!/usr/bin/env bash
# What fanning a random test out on Slurm costs against one session: the
# same random test of iris (9 sizes × RUNS runs) as one job a run, as jobs
# of CHUNK runs, as one job, and in one velk, on a private single-node Slurm
# of CPUS CPUs (tests/cluster/private_slurm.sh; run as root). Each time is
# from the first sbatch to the end of the merge, waited for by polling
# squeue; the merged report must equal the one session's.
#   bench/slurm_chunks_bench.sh VELK [CPUS [RUNS [CHUNK]]]
set -euo pipefail
velk=$(realpath "$1")
cpus=${2:-2}
runs=${3:-5}
chunk=${4:-9}
source=$(cd "$(dirname "$0")/.." && pwd)
. "$source/tests/cluster/private_slurm.sh"
if ! why=$(private_slurm_can_run); then
  echo "slurm_chunks_bench: can not run: $why" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'private_slurm_stop; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
private_slurm_start "$work/slurm" "$cpus"

now() { date +%s.%N; }
seconds() { echo "$2 - $1" | bc | awk '{ printf "%.2f", $1 }'; }

mkdir -p "$work/one"
cp "$source/data/iris.net" "$work/one/"
t0=$(now)
(cd "$work/one" && "$velk" -c "runs $runs; randomtest iris r 10 90 10" > /dev/null)
alone=$(seconds "$t0" "$(now)")
echo "one session:            ${alone} s"

for each in 1 "$chunk" $((9 * runs)); do
  dir="$work/chunk$each"
  mkdir -p "$dir"
  cp "$source/data/iris.net" "$dir/"
  cd "$dir"
  "$velk" -c "runs $runs; jobs chunk $each; jobs randomtest iris r r 10 90 10" > /dev/null
  n=$(wc -l < r.jobs)
  t0=$(now)
  id=$(sbatch --parsable --array=1-"$n" "$source/scripts/velk_jobs.sbatch" "$dir/r.jobs")
  merge=$(PATH="$(dirname "$velk"):$PATH" sbatch --parsable --dependency=afterany:"$id" "$source/scripts/velk_merge.sbatch" "$dir/r.jobs")
  private_slurm_wait_jobs "$id,$merge" 600
  took=$(seconds "$t0" "$(now)")
  cmp -s r.out "$work/one/r.out" || { echo "slurm_chunks_bench: the merge of chunk $each differs" >&2; exit 1; }
  printf '%-24s%s s  (%s tasks of %s runs; %.0f× one session)\n' "chunk $each:" "$took" "$n" "$each" \
    "$(echo "$took / $alone" | bc -l)"
done
