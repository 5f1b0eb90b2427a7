#!/usr/bin/env bash
# Sets up the machine, builds, and runs a session on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build/store/velk-sample-counts data/iris

# --- headless session on the bundled sample ------------------------------
# create, train in VELK-2, check accuracy, extract rules; prints the results.
scripts/session.sh
