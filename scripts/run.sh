#!/usr/bin/env bash
# Installs what is missing, builds Nocturo and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/bin/nocturo ]; then
  exec build/release/bin/nocturo "$@"
fi
exec build/release/bin/nocturo-cli --help
