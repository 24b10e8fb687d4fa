#!/usr/bin/env bash
# Installs what building, running and testing Nocturo needs on Debian 12. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-liberation fonts-liberation2 fonts-dejavu-core
  locales-all
  poppler-utils
  xvfb xauth
  libqcustomplot-dev libqcustomplot2.1-qt6 qt6-svg-dev
  nlohmann-json3-dev libcli11-dev python3-jsonschema
  clang libclang-rt-14-dev
  desktop-file-utils appstream librsvg2-bin dpkg-dev file
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
