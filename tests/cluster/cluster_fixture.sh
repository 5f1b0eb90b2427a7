# What the Slurm and the GNU parallel tests share, sourced by both:
#   documented_block NAME        the shell block README.md and docs/cluster.md
#                                both mark "<!-- tested: NAME -->", the same in both
#   make_tree FOLDER             a folder as a fresh clone has it: data/, scripts/,
#                                and bin/velk, the velk under test
#   compare_trees SINGLE SPLIT   every file the runs in one velk left in SINGLE,
#                                byte for byte in SPLIT; prints how many
# Needs $velk, $source and a fail function.

# The lines between "```sh" and "```" after the marker.
block_of() {
  local file=$1 name=$2
  awk -v marker="<!-- tested: $name -->" '
    $0 == marker { found = 1; next }
    found == 1 && /^```sh$/ { inside = 1; found = 2; next }
    inside && /^```$/ { exit }
    inside { print }
  ' "$file"
}

documented_block() {
  local name=$1 readme guide
  readme=$(block_of "$source/README.md" "$name")
  guide=$(block_of "$source/docs/cluster.md" "$name")
  [ -n "$readme" ] || fail "README.md has no block marked <!-- tested: $name -->"
  [ "$readme" = "$guide" ] || fail "the $name block of README.md and docs/cluster.md differ"
  printf '%s\n' "$readme"
}

make_tree() {
  local folder=$1
  mkdir -p "$folder/bin" "$folder/scripts"
  cp -r "$source/data" "$folder/data"
  cp "$source"/scripts/velk_*.sh "$source"/scripts/velk_*.sbatch "$folder/scripts/"
  ln -s "$velk" "$folder/bin/velk"
}

# Files an engine or the job list leave: not files of the run.
is_job_file() {
  case "$1" in
    *.jobs | *.plan | *.result | *.jobs.log | velk-job-*.out | velk-merge-*.out | bin/* | scripts/* | block.*) return 0 ;;
  esac
  return 1
}

compare_trees() {
  local single=$1 split=$2 count=0 name
  while IFS= read -r -d '' name; do
    name=${name#./}
    is_job_file "$name" && continue
    [ -f "$split/$name" ] || fail "$name of the run in one velk is missing"
    cmp -s "$single/$name" "$split/$name" || fail "$name differs from the run in one velk"
    count=$((count + 1))
  done < <(cd "$single" && find . -type f -print0)
  # And nothing more than one velk leaves.
  while IFS= read -r -d '' name; do
    name=${name#./}
    is_job_file "$name" && continue
    [ -f "$single/$name" ] || fail "$name is not a file the run in one velk leaves"
  done < <(cd "$split" && find . -type f -print0)
  echo "$count"
}
