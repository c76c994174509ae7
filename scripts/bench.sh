#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark, printing their figures, then the
# start-up figures (bench/start.sh), the large catalogue's (bench/catalogue.sh) and the web engine's
# memory with an article shown (bench/web-memory.sh), and at the end every ratio of our code against its reference
# (ours, reference, ratio, each side the median of the repeated runs).
#
#   scripts/bench.sh                   every benchmark, 5 repetitions each, and the start-up figures
#   scripts/bench.sh chat request      only bench_chat and bench_request (no start-up figures)
#   scripts/bench.sh start             only the start-up figures
#   scripts/bench.sh catalogue         only the catalogue at 10 and 100 times the sample
#   scripts/bench.sh web-memory        only the web engine's memory, process by process
#   BENCH_REPEATS=9 scripts/bench.sh   more repetitions
#   BENCH_NO_BUILD=1 scripts/bench.sh  the release build as it is
set -uo pipefail
cd "$(dirname "$0")/.."
repeats=${BENCH_REPEATS:-5}
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  bash scripts/build.sh || exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ratios=$work/ratios
: >"$ratios"

programs=()
start=1
catalogue=1
web_memory=1
if [ $# -gt 0 ]; then
  start=0
  catalogue=0
  web_memory=0
  for name in "$@"; do
    case "$name" in
      start) start=1 ;;
      catalogue) catalogue=1 ;;
      web-memory) web_memory=1 ;;
      *) programs+=("build/release/bench/bench_$name") ;;
    esac
  done
else
  for b in build/release/bench/bench_*; do [ -x "$b" ] && programs+=("$b"); done
fi

# A program's ratio lines are gathered from its output; a program that fails is named at the end.
for b in "${programs[@]}"; do
  name=$(basename "$b")
  echo "== $name"
  # Only the repetitions' medians and spreads are printed; the ratio lines are of the medians.
  if ! "$b" --benchmark_min_time=0.2 --benchmark_repetitions="$repeats" --benchmark_display_aggregates_only=true |
    tee "$work/out"; then
    echo "$name: the program failed, its ratios are missing" >>"$ratios"
  fi
  grep '^ratio ' "$work/out" | sed 's/^ratio //' >>"$ratios"
done
if [ "$start" = 1 ]; then
  echo "== start-up"
  if ! bash bench/start.sh | tee "$work/out"; then echo "start-up: bench/start.sh failed" >>"$ratios"; fi
  grep '^ratio ' "$work/out" | sed 's/^ratio //' >>"$ratios"
fi
if [ "$catalogue" = 1 ]; then
  echo "== catalogue"
  if ! bash bench/catalogue.sh | tee "$work/out"; then echo "catalogue: bench/catalogue.sh failed" >>"$ratios"; fi
  grep '^ratio ' "$work/out" | sed 's/^ratio //' >>"$ratios"
fi
if [ "$web_memory" = 1 ]; then
  echo "== web memory"
  if ! bash bench/web-memory.sh | tee "$work/out"; then echo "web memory: bench/web-memory.sh failed" >>"$ratios"; fi
  grep '^ratio ' "$work/out" | sed 's/^ratio //' >>"$ratios"
fi
echo
echo "== ratios: ours against the reference (median of the repeated runs)"
cat "$ratios"
