#!/usr/bin/env bash
# Start-up figures of the release build, side by side with /bin/true in one run (so the ratios hold
# on a loaded machine): `tvapp --help`, and a start to the first screen (the program launches against
# a local station, prints its first screen and quits). Goals, in wall time on a quiet machine:
# --help at most 2.5 times /bin/true, the first screen at most 6 times; the processor time of the
# same runs is printed beside them (why these goals and not lower ones: bench/README.md). libcurl's
# loading begins a frame's time after the first screen is shown, and the quit comes before it: the
# figures hold none of it (bench/README.md says what it cost a quit that met it).
#
# Each start is timed as a person meets it, with nothing of the measurer's own inside the timed
# span: bench/support/StartTimer.cpp reads the clock, makes the process, waits for it and reads the
# clock again, and takes the same run's processor time from wait4 (exact). Under perf stat or
# hyperfine, /bin/true read 3.9-4.1 ms where it takes 2.1: a wrapper's fixed cost is added to both
# sides and pulls the ratio toward 1. Rounds in which each command runs its runs in a row, after one
# run not kept that takes up what the command before it left the machine to do, the commands taking
# turns to lead, so a machine whose load changes during the measurement changes all three alike;
# each ratio is the median of the rounds'. The runs write to /dev/null, set once for the timer and
# inherited. Run by scripts/bench.sh after the release build. Takes free ports, so two runs at once
# do not collide.
#
#   BENCH_DIR      the build folder whose programs run (default build/release, built when missing)
#   START_APP      another build of the program (an earlier one, to compare)
#   START_ROUNDS   rounds (default 5); START_RUNS: runs per command and round (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BENCH_DIR:-build/release}
app=${START_APP:-$dir/app/tvapp}
station=$dir/station/tvstation
timer=$dir/bench/start_timer
if [ ! -x "$app" ] || [ ! -x "$station" ] || [ ! -x "$timer" ]; then
  if [ "$dir" != build/release ]; then
    echo "bench/start.sh: $app, $station or $timer is missing" >&2
    exit 1
  fi
  bash scripts/build.sh tvapp tvstation start_timer >/dev/null
fi
rounds=${START_ROUNDS:-5}
runs=${START_RUNS:-10}

work=$(mktemp -d)
station_pid=""
trap '[ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null; rm -rf "$work"' EXIT
source scripts/own-station.sh
start_station bench/start.sh "$station" "$work"
printf 'quit\n' >"$work/quit.txt"
# The first start makes the home folder and fetches the configuration; the figures are of a start
# with both in place, as every start after the first.
"$app" --home "$work/home" --config-host "${base}config/" --script "$work/quit.txt" >/dev/null 2>&1 || true

names=("/bin/true" "tvapp --help" "tvapp to the first screen")
commands=("/bin/true" "$app --help" "$app --home $work/home --config-host ${base}config/ --script $work/quit.txt")
# One line a run: command's index, round, wall seconds, processor seconds.
if ! "$timer" "$work/runs.txt" "$rounds" "$runs" "${commands[@]}" >/dev/null 2>&1; then
  echo "bench/start.sh: a start could not be timed; once more, with its output:" >&2
  "$timer" /dev/null 1 1 "${commands[@]}" >&2 || true
  exit 1
fi
how="user and system time of the same runs, from wait4"

python3 - "$work/runs.txt" "$rounds" "$runs" "$how" <<'EOF'
import statistics, sys
path, rounds, runs, how = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
wall, cpu = {}, {}  # (command, round) -> seconds of each run
for line in open(path):
    i, r, w, c = line.split()
    wall.setdefault((int(i), int(r)), []).append(float(w))
    cpu.setdefault((int(i), int(r)), []).append(float(c))
def overall(times, i):
    return statistics.median([t for (j, _), v in times.items() if j == i for t in v])
def ratio(times, i):
    # Each round's median against the same round's /bin/true; the median of those.
    per_round = []
    for r in range(1, rounds + 1):
        reference = statistics.median(times[(0, r)])
        if reference > 0:
            per_round.append(statistics.median(times[(i, r)]) / reference)
    return statistics.median(per_round) if per_round else None
for i, name, goal in ((1, "tvapp --help", 2.5), (2, "tvapp to the first screen", 6.0)):
    w = ratio(wall, i)
    c = ratio(cpu, i)
    cpu_text = ("CPU not measured (/bin/true read as no time)" if c is None else
                f"CPU ours {overall(cpu, i) * 1000:.4g} ms, reference {overall(cpu, 0) * 1000:.4g} ms, ratio {c:.2f} ({how}; no goal of its own)")
    print(f"ratio start, {name} / /bin/true: ours {overall(wall, i) * 1000:.4g} ms, reference {overall(wall, 0) * 1000:.4g} ms, "
          f"ratio {w:.2f} (wall time, medians of {rounds} rounds of {runs} runs each, side by side; goal at most {goal:.2f} "
          f"on a quiet machine, {'met' if w <= goal else 'missed'}); {cpu_text}")
EOF
