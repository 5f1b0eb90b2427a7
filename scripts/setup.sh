#!/usr/bin/env bash
# Installs what building and testing Velkarion needs on a Debian machine,
# only when something is missing: on a complete machine it installs nothing,
# prints nothing and needs no privilege. What is missing is installed as
# root, or through sudo; without either it prints the apt-get line to run
# and exits with status 1.
#   scripts/setup.sh            build and test tools, Qt 6 with Charts and SVG, Xvfb
#   scripts/setup.sh --fuzz     also clang with the libFuzzer runtime
#   scripts/setup.sh --bench    also scikit-learn, for the benchmarks' side-by-side runs, R with mlbench for LetterRecognition
#                               and the accuracy bench's sets, and Weka's example ARFF files for the accuracy bench
#   scripts/setup.sh --python   also what the Python package velkarion builds and is tested with
#   scripts/setup.sh --test     also Weka's example ARFF files and Python, for the readers' checks
#   scripts/setup.sh --cluster  also Slurm and munge, for the test that starts a private
#                               single-node Slurm (tests/cluster/)
set -euo pipefail

# One package a line, so that changes to the list merge cleanly.
packages=(
  build-essential
  cmake
  pkg-config
  libgtest-dev
  libedit-dev
  nlohmann-json3-dev
  man-db
  bash-completion
  qt6-base-dev
  qt6-charts-dev
  libqt6opengl6-dev
  qt6-svg-dev
  xvfb
  xauth
  parallel
)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --screenshots) packages+=(imagemagick) ;;
    --bench) packages+=(python3-sklearn r-base-core r-cran-mlbench weka) ;;
    --python) packages+=(python3-dev python3-venv python3-pip python3-setuptools python3-wheel python3-pybind11 python3-numpy python3-sklearn python3-pandas) ;;
    --test) packages+=(weka python3) ;;
    --cluster) packages+=(slurmctld slurmd slurm-client munge) ;;
    *) echo "setup.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup.sh: missing packages: ${missing[*]}" >&2
    echo "setup.sh: install them as root with:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
