#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            the release build: window, runner, tests, benchmarks; then the
#                              page built as WebAssembly and its tests (scripts/build-web.sh)
#   scripts/test.sh sanitize   the core, the runner and their tests under ASan and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"

bash scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --preset "$preset" -j "$(nproc)"
if [ "$preset" = "release" ]; then
  bash scripts/build-web.sh --test
fi
