#!/usr/bin/env bash
# A Slurm job array over a velk job list: array task N runs line N of the
# list (each line a complete velk command over shared files). Submit the
# array, then the merge once every task has ended:
#   n=$(wc -l < run.jobs)
#   id=$(sbatch --parsable --array=1-"$n" scripts/velk_jobs.sbatch run.jobs)
#   sbatch --dependency=afterany:"$id" --wrap "velk -c 'jobs merge \"$PWD/run.jobs\"'"
#SBATCH --job-name=velk-jobs
#SBATCH --output=velk-job-%A-%a.out
#SBATCH --cpus-per-task=4
set -euo pipefail
list=${1:?usage: sbatch --array=1-N velk_jobs.sbatch JOBLIST}
task=${SLURM_ARRAY_TASK_ID:?run as a Slurm array task (sbatch --array=1-N)}
line=$(sed -n "${task}p" "$list")
if [ -z "$line" ]; then
  echo "velk_jobs.sbatch: $list has no line $task" >&2
  exit 2
fi
# The line quotes every path for the shell; it is run as it stands.
exec bash -c "$line"
