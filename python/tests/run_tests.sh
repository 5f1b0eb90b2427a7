#!/usr/bin/env bash
# Installs the package into a fresh virtual environment over the given
# interpreter (Debian's python3 unless VELK_PYTHON names another), offline,
# and runs its tests against velk.
#   python/tests/run_tests.sh [VELK]    VELK: the velk to compare with (default build/shell/cli/velk)
#   VELK_PYTHON=/usr/bin/python3        the interpreter the package is built for
set -euo pipefail
cd "$(dirname "$0")/../.."
python=${VELK_PYTHON:-/usr/bin/python3}
velk=$(realpath "${1:-build/shell/cli/velk}")
venv=build-python/venv
rm -rf "$venv"
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install --no-build-isolation --no-index --quiet ./python
# From the tests' folder, so that the installed package is the one imported.
cd python/tests
VELK="$velk" "../../$venv/bin/python" -m unittest discover -s . -v
