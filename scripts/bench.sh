#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark, printing their figures, then the
# start-up figures (bench/start.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
for b in build/release/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
echo "== start-up"
bash bench/start.sh
