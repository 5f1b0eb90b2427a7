#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test (the Python package's in a
# virtual environment, build-python/); then builds and runs the
# whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), and gives every reader's fuzz target a short bounded run
# (build-fuzz/, clang with libFuzzer).
#   FUZZ_SECONDS=N scripts/test.sh   fuzz each target N seconds (default 30; 0 skips)
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${FUZZ_SECONDS:-30}
# One look at the packages, the fuzzing ones included when they are needed.
if [ "$fuzz_seconds" -gt 0 ]; then scripts/setup.sh --fuzz --python --cluster; else scripts/setup.sh --python --cluster; fi
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "== Python package (build-python) =="
python/tests/run_tests.sh build/shell/cli/velk

echo "== sanitizer build (build-asan) =="
# Reals become integers by truncation in many places; gcc checks such a
# conversion for range only when asked.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELK_WERROR=ON -DVELK_SANITIZE=ON \
  -DVELK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow" >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== short fuzz runs (build-fuzz) =="
  tests/fuzz/run_fuzzers.sh "$fuzz_seconds"
fi
