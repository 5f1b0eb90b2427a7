#!/usr/bin/env bash
# A Slurm job array over a velk job list: array task N runs line N of the
# list (each line a complete velk command over shared files) on as many
# threads as the task has CPUs. Submit the array, then the merge
# (scripts/velk_merge.sbatch) to run once every task has ended:
#   n=$(wc -l < runs/iris.jobs)
#   id=$(sbatch --parsable --array=1-"$n" scripts/velk_jobs.sbatch "$PWD/runs/iris.jobs")
#   sbatch --dependency=afterany:"$id" scripts/velk_merge.sbatch "$PWD/runs/iris.jobs"
# A task takes one CPU, which every node has, unless sbatch is given
# --cpus-per-task=N: then velk trains on N threads. A task that asks more
# CPUs than any node has is accepted and pends for ever.
#SBATCH --job-name=velk-jobs
#SBATCH --output=velk-job-%A-%a.out
set -euo pipefail
list=${1:?usage: sbatch --array=1-N velk_jobs.sbatch JOBLIST}
task=${SLURM_ARRAY_TASK_ID:?run as a Slurm array task (sbatch --array=1-N)}
line=$(sed -n "${task}p" "$list")
if [ -z "$line" ]; then
  echo "velk_jobs.sbatch: $list has no line $task" >&2
  exit 2
fi
# velk's `threads` for this task: the CPUs Slurm gave it.
export VELK_THREADS=${SLURM_CPUS_PER_TASK:-1}
echo "velk_jobs.sbatch: job $task of $list on $VELK_THREADS threads"
# The line quotes every path for the shell; it is run as it stands.
exec bash -c "$line"
