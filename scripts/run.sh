#!/usr/bin/env bash
# Installs what is missing, builds Nocturo and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
# Only what is started: the window, the runner, the chart program they hand figures to, and the
# guides. scripts/test.sh builds the rest.
known_targets="$(cmake --build --preset release --target help)"
targets=(nocturo-cli)
for target in nocturo nocturo-chart nocturo_help_guides; do
  if grep -q "^$target:" <<<"$known_targets"; then
    targets+=("$target")
  fi
done
cmake --build --preset release -j "$(nproc)" --target "${targets[@]}"
if [ -x build/release/bin/nocturo ]; then
  exec build/release/bin/nocturo "$@"
fi
exec build/release/bin/nocturo-cli --help
