#!/usr/bin/env bash
# The merge of a velk job list as a Slurm job, submitted to start once the
# array of its jobs has ended, whatever their outcome:
#   sbatch --dependency=afterany:ARRAY_ID scripts/velk_merge.sbatch JOBLIST
# The list comes as an argument, never inside a shell string, so any path
# works. velk is $VELK, or velk on PATH. A merge that finds jobs missing or
# failed names them and prints the sbatch line that runs exactly those again.
#SBATCH --job-name=velk-merge
#SBATCH --output=velk-merge-%j.out
set -euo pipefail
list=${1:?usage: sbatch --dependency=afterany:ARRAY_ID velk_merge.sbatch JOBLIST}
velk=${VELK:-velk}
if ! command -v "$velk" > /dev/null; then
  echo "velk_merge.sbatch: can not find velk ('$velk'): put it on PATH or set VELK=/path/to/velk" >&2
  exit 2
fi
# The list's path as one velk word: in single quotes, each ' as '"'"'.
squote="'"
quoted=${list//$squote/$squote\"$squote\"$squote}
exec "$velk" -c "jobs merge '$quoted'"
