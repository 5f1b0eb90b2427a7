#!/usr/bin/env bash
# Runs every job of a velk job list with GNU parallel, on this machine or on
# the SSH hosts given, then merges the results into the run's files.
#   scripts/velk_jobs_parallel.sh JOBLIST [parallel options...]
#   scripts/velk_jobs_parallel.sh runs/iris.jobs --sshlogin 8/node1,8/node2
#   VELK=/opt/velk/bin/velk scripts/velk_jobs_parallel.sh runs/iris.jobs
# Each line of the list is a complete velk command over shared files (the
# list, its plan and the data set must be at the same path on every host).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 JOBLIST [parallel options...]" >&2
  exit 2
fi
list=$1
shift
# The merge runs velk here: $VELK, or velk on PATH. Checked before any job
# runs. (The jobs run the velk the list names, at the same path on every host.)
velk=${VELK:-velk}
if ! command -v "$velk" > /dev/null; then
  echo "$0: can not find velk ('$velk'): put it on PATH or set VELK=/path/to/velk" >&2
  exit 2
fi
if ! command -v parallel > /dev/null; then
  echo "$0: GNU parallel is not installed (apt-get install parallel)" >&2
  exit 2
fi
if [ ! -r "$list" ]; then
  echo "$0: can not read the job list $list" >&2
  exit 2
fi
# One job a line; a job that fails still leaves its result, and the merge
# reports the run's outcome as the run in one process would.
parallel --halt never --joblog "$list.log" "$@" < "$list" || true
# The list's path as one velk word: in single quotes, each ' as '"'"'.
squote="'"
quoted=${list//$squote/$squote\"$squote\"$squote}
"$velk" -c "jobs merge '$quoted'"
