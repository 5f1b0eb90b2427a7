#!/usr/bin/env bash
# The README's GNU parallel block, run as written in a folder laid out as a
# fresh clone (no runs/ folder yet) whose path holds blanks, both quotes,
# ';', '$' and a backslash: every file it leaves must equal byte for byte
# those of the same runs in one velk. The jobs run on this machine, and over
# SSH to localhost too where that needs no password.
#   parallel_test.sh VELK SOURCE
set -euo pipefail
velk=$(realpath "$1")
source=$(realpath "$2")
fail() { echo "velk_parallel: $*" >&2; exit 1; }
. "$source/tests/cluster/cluster_fixture.sh"
if ! command -v parallel > /dev/null; then
  echo "velk_parallel: skipped: GNU parallel is not installed (scripts/setup.sh)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

block=$(documented_block parallel)
single="$work/single"
split="$work/split \"it's\"; \$HOME \\ end"
make_tree "$single"
make_tree "$split"

# The same runs in one velk.
mkdir "$single/runs"
(cd "$single" && "$velk" -c "randomtest data/iris runs/iris 10 90 10" && "$velk" -c "cv data/iris.csv runs/iris-cv 10") \
  > "$work/single.txt" 2>&1 || fail "the runs in one velk failed: $(cat "$work/single.txt")"

printf '%s\n' "$block" > "$split/block.sh"
(cd "$split" && PATH="$split/bin:$PATH" bash -euo pipefail block.sh) > "$work/block.txt" 2>&1 ||
  fail "the README's GNU parallel block failed: $(cat "$work/block.txt")"
[ "$(grep -c '^Success: Merged' "$work/block.txt")" -eq 2 ] || fail "not both merges succeeded: $(cat "$work/block.txt")"

count=$(compare_trees "$single" "$split") || exit 1
[ "$count" -ge 20 ] || fail "only $count files compared"

# The Slurm merge script takes the list as an argument, whatever its path
# holds; run here as Slurm would run it.
rm "$split/runs/iris.out"
(cd "$split" && PATH="$split/bin:$PATH" scripts/velk_merge.sbatch "$split/runs/iris.jobs") > "$work/merge.txt" 2>&1 ||
  fail "velk_merge.sbatch failed: $(cat "$work/merge.txt")"
cmp -s "$single/runs/iris.out" "$split/runs/iris.out" || fail "the merge script's report differs"

# A chunk gives each job several runs; one outside its range is refused.
(cd "$split" && "$velk" -c "jobs chunk 4; jobs randomtest data/iris runs/c runs/c 10 90 10") > /dev/null ||
  fail "planning in chunks failed"
[ "$(wc -l < "$split/runs/c.jobs")" -eq 3 ] || fail "9 runs in chunks of 4 are not 3 jobs"
if (cd "$split" && "$velk" -c "jobs chunk 0") > "$work/chunk0.txt" 2>&1; then fail "a chunk of 0 was taken"; fi
grep -q "must be a whole number from 1" "$work/chunk0.txt" || fail "a chunk of 0: $(cat "$work/chunk0.txt")"
rm "$split"/runs/c.*

# Over SSH as well, where this machine lets itself in without a password.
if command -v ssh > /dev/null && ssh -o BatchMode=yes -o ConnectTimeout=3 localhost true 2> /dev/null; then
  rm -f "$split/runs/iris.out"
  (cd "$split" && PATH="$split/bin:$PATH" scripts/velk_jobs_parallel.sh runs/iris.jobs --sshlogin 2/localhost) \
    > "$work/ssh.txt" 2>&1 || fail "the jobs over SSH failed: $(cat "$work/ssh.txt")"
  cmp -s "$single/runs/iris.out" "$split/runs/iris.out" || fail "the merge of the jobs run over SSH differs"
else
  echo "velk_parallel: no SSH login to localhost here: the jobs ran on this machine only"
fi

# The runner checks velk before it runs any job.
rm -f "$split/runs/iris-cv.job1.result"
if (cd "$split" && PATH=/usr/bin:/bin VELK=no-such-velk scripts/velk_jobs_parallel.sh runs/iris-cv.jobs) \
  > "$work/novelk.txt" 2>&1; then
  fail "the runner went on without velk"
fi
grep -q 'set VELK=' "$work/novelk.txt" || fail "the runner does not say how to name velk: $(cat "$work/novelk.txt")"
[ ! -e "$split/runs/iris-cv.job1.result" ] || fail "the runner ran jobs without velk"
echo "velk_parallel: ok ($count files identical)"
