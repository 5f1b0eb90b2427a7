#!/usr/bin/env bash
# Installs what building and testing Velkarion needs on a Debian machine,
# only when something is missing, so a second run takes seconds.
#   scripts/setup.sh            build and test tools, Qt 6 with Charts and SVG, Xvfb
#   scripts/setup.sh --fuzz     also clang with the libFuzzer runtime
#   scripts/setup.sh --bench    also scikit-learn, for the benchmarks' side-by-side runs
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
  libqt6svg6-dev
  xvfb
  xauth
  parallel
)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --screenshots) packages+=(imagemagick) ;;
    --bench) packages+=(python3-sklearn) ;;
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
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
