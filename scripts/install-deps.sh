#!/usr/bin/env bash
# Installs what building, running and testing Nocturo needs on Debian 12. Safe to run again.
#   scripts/install-deps.sh              the native build's packages
#   scripts/install-deps.sh PACKAGE...   these packages instead (the Windows and web builds)
set -euo pipefail

packages=("$@")
[ $# -gt 0 ] || packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-liberation fonts-liberation2 fonts-dejavu-core
  locales-all
  poppler-utils
  xvfb xauth
  libqcustomplot-dev libqcustomplot2.1-qt6 qt6-svg-dev
  nlohmann-json3-dev libcli11-dev python3-jsonschema librandom123-dev zlib1g-dev
  libfast-float-dev libfmt-dev
  clang libclang-rt-14-dev
  desktop-file-utils appstream librsvg2-bin dpkg-dev file
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    # Without root rights or sudo nothing can be installed here: say what root has to run.
    echo "Nocturo needs these packages: ${missing[*]}" >&2
    echo "Installing them needs root rights, and sudo is not available. Run, with root's password:" >&2
    echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
    echo "then run this script again." >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
