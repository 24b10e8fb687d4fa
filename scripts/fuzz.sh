#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer), runs each
# once over its seed corpus, then fuzzes each for SECONDS seconds. Fails on the first crash,
# sanitizer report, leak, hang or difference from a reference; the input that did it is kept in
# build/fuzz/runs/<target>/.
#   scripts/fuzz.sh [SECONDS]     default 30
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"
ctest --preset fuzz

for seeds in tests/fuzz/corpus/*/; do
  target="$(basename "$seeds")"
  # Absolute paths: the check targets run the checks in a folder of their own.
  work="$PWD/build/fuzz/runs/$target"
  mkdir -p "$work/corpus"
  echo "== fuzz_$target for ${seconds} s"
  # New inputs go to the run's own corpus, never into the repository's seeds.
  if ! "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$PWD/$seeds" \
      >"$work/log.txt" 2>&1; then
    tail -n 60 "$work/log.txt"
    echo "fuzz_$target failed; its input and log are in $work/" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done )' "$work/log.txt" || true
done
echo "All fuzz targets ran ${seconds} s without a fault."
