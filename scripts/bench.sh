#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark, printing their figures, then the
# start-up figures (bench/start.sh), the large catalogue's (bench/catalogue.sh) and the web engine's
# memory with an article shown (bench/web-memory.sh), and at the end
# every ratio of our code against its reference (ours, reference, ratio, each side the median of the
# repeated runs), each with its goal, met or missed (bench/README.md says why the goals are where
# they are).
#
# A benchmark that measures what happens once a process (the first web page) runs alone in a new
# process for each repetition, and its figures are the median of those.
#
#   scripts/bench.sh                   every benchmark, 5 repetitions each, and the start-up figures
#   scripts/bench.sh chat request      only bench_chat and bench_request (no start-up figures)
#   scripts/bench.sh start             only the start-up figures
#   scripts/bench.sh catalogue         only the catalogue at 10 and 100 times the sample
#   scripts/bench.sh web-memory        only the web engine's memory, process by process
#   BENCH_REPEATS=9 scripts/bench.sh   more repetitions
#   BENCH_NO_BUILD=1 scripts/bench.sh  the release build as it is
#   BENCH_DIR=build/test scripts/bench.sh  the programs of another build folder, not built (to check
#                                      the scripts: its figures are not the release build's)
set -uo pipefail
cd "$(dirname "$0")/.."
repeats=${BENCH_REPEATS:-5}
export BENCH_DIR=${BENCH_DIR:-build/release}
if [ -z "${BENCH_NO_BUILD:-}" ] && [ "$BENCH_DIR" = build/release ]; then
  bash scripts/build.sh || exit 1
fi
# Debian's benchmark library is built without NDEBUG, and every program it runs says so at its start
# ("Library was built as DEBUG. Timings may be affected."). What that changes is the library's own
# assertions, around the timed loops and not in them: the code measured is this release build's, and
# both sides of a pair run under the same library. Said once here, not once a program.
echo "bench.sh: the benchmark library is Debian's, built without NDEBUG (its assertions on); the code measured is the release build's"
exec 2> >(grep --line-buffered -v 'Library was built as DEBUG' >&2)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every benchmark works in a home of this run's, removed with it: never the person's own program home.
mkdir -p "$work/home"
export TVAPP_HOME=$work/home
# Nor the person's own folders of the desktop's libraries: GLib's settings left their cache in
# ~/.cache/dconf where no runtime folder is set (a session without a login manager).
for kind in CACHE CONFIG DATA STATE; do
  mkdir -p "$work/xdg/$kind"
  export "XDG_${kind}_HOME=$work/xdg/$kind"
done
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
      *) programs+=("$BENCH_DIR/bench/bench_$name") ;;
    esac
  done
else
  for b in "$BENCH_DIR"/bench/bench_*; do [ -x "$b" ] && programs+=("$b"); done
fi

# Benchmarks of a program that run once a process, alone: the first web page (a process has one).
declare -A once_a_process=([bench_web]=BM_FirstWebPage)

# Runs one benchmark alone in a new process $repeats times and prints each of its figures' median,
# least and most over those processes.
run_once_a_process() {  # program, benchmark
  local i
  rm -f "$work"/once-*.json
  for i in $(seq "$repeats"); do
    # The figures to a file: a program that prints its pairs after them writes its own lines too.
    "$1" --benchmark_filter="^$2(/|\$)" --benchmark_repetitions=1 --benchmark_out="$work/once-$i.json" \
      --benchmark_out_format=json >/dev/null || return 1
  done
  python3 - "$2" "$work"/once-*.json <<'EOF'
import json, statistics, sys
name, values = sys.argv[1], {}
for path in sys.argv[2:]:
    for run in json.load(open(path))["benchmarks"]:
        if run.get("error_occurred"):
            sys.exit(f"{name}: {run.get('error_message')}")
        for key, value in run.items():
            if key.endswith(("_ms", "_MB", "processes")):
                values.setdefault(key, []).append(value)
print(f"{name}: each run alone in a new process, median of {len(sys.argv) - 2} (least - most)")
for key, v in values.items():
    print(f"  {key:<22} {statistics.median(v):10.4g}   ({min(v):.4g} - {max(v):.4g})")
EOF
}

# A program's ratio lines are gathered from its output; a program that fails is named at the end.
for b in "${programs[@]}"; do
  name=$(basename "$b")
  echo "== $name"
  filter=()
  once=${once_a_process[$name]:-}
  if [ -n "$once" ]; then
    run_once_a_process "$b" "$once" || echo "$name: $once failed" >>"$ratios"
    filter=(--benchmark_filter="-^$once(/|\$)")
  fi
  # Only the repetitions' medians and spreads are printed; the ratio lines are of the medians.
  if ! "$b" --benchmark_min_time=0.2 --benchmark_repetitions="$repeats" --benchmark_display_aggregates_only=true \
    "${filter[@]}" | tee "$work/out"; then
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
echo "== ratios: ours against the reference (median of the repeated runs), each with its goal"
cat "$ratios"
