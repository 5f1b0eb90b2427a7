#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each one for a bounded
# time from its seed corpus, at most as many at once as there are cores (or
# FUZZ_JOBS). A crash, a hang or a broken invariant fails the script; the
# input that caused it is left in build-fuzz/findings/<target>/. With
# FUZZ_FORK=N each target runs as N forked workers that go on past a finding
# (the long runs); the inputs found are kept in build-fuzz/fuzz-runs/.
#   tests/fuzz/run_fuzzers.sh [SECONDS] [TARGET...]     (default 30 s each, all)
set -euo pipefail
seconds=${1:-30}
[ $# -gt 0 ] && shift
cd "$(dirname "$0")/../.."

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELK_FUZZ=ON \
  -DVELK_SANITIZE=ON -DVELK_BUILD_QT=OFF -DVELK_BUILD_BENCH=OFF >/dev/null

if [ $# -gt 0 ]; then
  readers=("$@")
else
  readers=()
  for source in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    readers+=("${name%_fuzz}")
  done
fi
targets=()
for r in "${readers[@]}"; do targets+=("${r}_fuzz"); done
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

out=build-fuzz/fuzz-runs
jobs=${FUZZ_JOBS:-$(nproc)}
# The targets that take base names write their inputs to a scratch folder per
# process; memory-backed when the machine has one (three times the speed).
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch="$PWD/build-fuzz/tmp"
mkdir -p "$out" "$scratch"

run_one() {
  local r=$1
  local findings=build-fuzz/findings/"$r"
  rm -rf "$findings" && mkdir -p "$findings"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1
                 -artifact_prefix="$findings"/)
  [ "${FUZZ_FORK:-0}" -gt 0 ] && options+=(-fork="$FUZZ_FORK" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  [ -f tests/fuzz/"$r".dict ] && options+=(-dict=tests/fuzz/"$r".dict)
  local inputs=("$out/corpus-$r" tests/fuzz/corpus/"$r")
  [ -d tests/fuzz/regressions/"$r" ] && inputs+=(tests/fuzz/regressions/"$r")
  mkdir -p "$out/corpus-$r"
  local status=0
  TMPDIR="$scratch" build-fuzz/tests/fuzz/"$r"_fuzz "${options[@]}" "${inputs[@]}" \
    >"$out/$r.log" 2>&1 || status=$?
  [ -n "$(ls -A "$findings")" ] && status=1
  echo "$status" >"$out/$r.status"
}

for r in "${readers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$out/$r.status"
  run_one "$r" &
done
wait

failed=0
for r in "${readers[@]}"; do
  if [ "$(cat "$out/$r.status" 2>/dev/null)" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$r.log")
    # Forked workers report their sum on the "#N: cov: ..." lines.
    [ -z "$runs" ] && runs=$(grep -oE '^#[0-9]+: cov' "$out/$r.log" | tail -1 | tr -dc '0-9')
    cov=$(grep -o 'cov: [0-9]*' "$out/$r.log" | tail -1)
    echo "fuzz $r: ok, ${runs:-?} runs in ${seconds} s, ${cov:-cov: ?}"
  else
    failed=1
    echo "fuzz $r: FAILED (log $out/$r.log, inputs in build-fuzz/findings/$r/)"
    grep -E 'invariant broken|ERROR:|runtime error|SUMMARY' "$out/$r.log" | head -5 || true
  fi
done
exit $failed
