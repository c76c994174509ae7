#!/usr/bin/env bash
# Start-up figures of the release build, side by side with /bin/true in one run (so the ratios hold
# on a loaded machine): `tvapp --help`, and a start to the first screen (the program launches against
# a local station, prints its first screen and quits). Goals, in wall and in processor time on a
# quiet machine: --help at most 2 times /bin/true, the first screen at most 6 times. The first
# screen's processor time counts libcurl's loading, which begins on a worker once the screen is
# shown and ends with the process. Run by scripts/bench.sh after the
# release build; installs hyperfine and jq when they are missing. Takes free ports, so two runs at
# once do not collide. START_APP names another build of the program (an earlier one, to compare);
# START_ROUNDS and START_RUNS set how many runs are made.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v hyperfine >/dev/null || ! command -v jq >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends hyperfine jq >/dev/null
fi
app=${START_APP:-build/release/app/tvapp}
station=build/release/station/tvstation
[ -x "$app" ] && [ -x "$station" ] || bash scripts/build.sh tvapp tvstation >/dev/null
# Rounds of runs, the three commands in turn within each round: a machine whose load changes
# during the measurement changes all three alike, and each ratio is the median of the rounds'.
rounds=${START_ROUNDS:-5}
runs=${START_RUNS:-10}  # per command and round

source bench/free-port.sh

work=$(mktemp -d)
station_pid=""
trap '[ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null; rm -rf "$work"' EXIT
: >"$work/station.log"
# A state folder of its own: a station someone runs meanwhile keeps the default one.
"$station" --port 0 --log-server-port "$(free_port)" --ftp-port "$(free_port)" --state "$work/station" \
  >"$work/station.log" 2>&1 &
station_pid=$!
base=""
for _ in $(seq 100); do
  base=$(sed -n 's/^tvstation: listening on \(.*\)$/\1/p' "$work/station.log")
  [ -n "$base" ] && break
  kill -0 "$station_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$base" ]; then
  echo "bench/start.sh: the station did not start:" >&2
  cat "$work/station.log" >&2
  exit 1
fi
printf 'quit\n' >"$work/quit.txt"
# The first start makes the home folder and fetches the configuration; the figures are of a start
# with both in place, as every start after the first.
"$app" --home "$work/home" --config-host "${base}config/" --script "$work/quit.txt" >/dev/null 2>&1 || true

for round in $(seq "$rounds"); do
  hyperfine -N --warmup 3 --runs "$runs" --style none --export-json "$work/start-$round.json" \
    -n "/bin/true" "/bin/true" \
    -n "tvapp --help" "$app --help" \
    -n "tvapp to the first screen" \
    "$app --home $work/home --config-host ${base}config/ --script $work/quit.txt" >/dev/null
done

# Every run's wall time of one command, over all rounds; a round's median.
times() { jq -r --arg name "$1" '.results[] | select(.command == $name) | .times[]' "$work"/start-*.json; }
round_median() { jq -r --arg name "$1" '.results[] | select(.command == $name) | .median' "$work/start-$2.json"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
reference=$(times "/bin/true" | median)
# A round's mean processor time (user and system) of one command: steadier than wall time on a
# loaded machine, and what a start costs the battery. The kernel's user and system times count in
# scheduler ticks, so a process as short as /bin/true often reads as none at all; where perf is
# there, each round also runs the three commands under its task clock, which counts the time on the
# processor exactly, and the processor-time ratios are of those.
cpu_commands=("/bin/true" "$app --help" "$app --home $work/home --config-host ${base}config/ --script $work/quit.txt")
cpu_names=("/bin/true" "tvapp --help" "tvapp to the first screen")
perf_cpu=0
if command -v perf >/dev/null && perf stat -e task-clock -o /dev/null -- /bin/true >/dev/null 2>&1; then
  perf_cpu=1
  for round in $(seq "$rounds"); do
    for i in "${!cpu_commands[@]}"; do
      # shellcheck disable=SC2086 # the command's words
      perf stat -x, -e task-clock -r "$runs" -o "$work/cpu-$round-$i.txt" -- ${cpu_commands[$i]} >/dev/null 2>&1 || true
    done
  done
fi
round_cpu() {
  if [ "$perf_cpu" = 1 ]; then
    for i in "${!cpu_names[@]}"; do
      if [ "${cpu_names[$i]}" = "$1" ]; then awk -F, '$3 == "task-clock" { print $1 / 1000 }' "$work/cpu-$2-$i.txt"; fi
    done
  else
    jq -r --arg name "$1" '.results[] | select(.command == $name) | .user + .system' "$work/start-$2.json"
  fi
}
for pair in "tvapp --help|2" "tvapp to the first screen|6"; do
  name=${pair%|*}
  goal=${pair#*|}
  ours=$(times "$name" | median)
  ratio=$(for round in $(seq "$rounds"); do
    awk -v o="$(round_median "$name" "$round")" -v r="$(round_median "/bin/true" "$round")" 'BEGIN { print o / r }'
  done | median)
  cpu_ours=$(for round in $(seq "$rounds"); do round_cpu "$name" "$round"; done | median)
  cpu_ref=$(for round in $(seq "$rounds"); do round_cpu "/bin/true" "$round"; done | median)
  # A round of /bin/true can read as no time at all, so the ratio is of the rounds' medians.
  cpu_ratio=$(awk -v o="$cpu_ours" -v r="$cpu_ref" 'BEGIN { print (r > 0 ? o / r : -1) }')
  awk -v name="$name" -v ours="$ours" -v ref="$reference" -v ratio="$ratio" -v goal="$goal" -v rounds="$rounds" -v runs="$runs" 'BEGIN {
    printf "ratio start, %s / /bin/true: ours %.3g ms, reference %.3g ms, ratio %.2f (wall time, medians of %d rounds of %d runs each, side by side; goal at most %.2f, %s)\n",
      name, ours * 1000, ref * 1000, ratio, rounds, runs, goal, ratio <= goal ? "met" : "missed"
  }'
  how="user and system time"
  [ "$perf_cpu" = 1 ] && how="processor time by perf's task clock"
  awk -v name="$name" -v ours="$cpu_ours" -v ref="$cpu_ref" -v ratio="$cpu_ratio" -v goal="$goal" -v rounds="$rounds" -v how="$how" 'BEGIN {
    if (ratio < 0) { printf "ratio start, %s / /bin/true, CPU: not measured (/bin/true read as no time)\n", name; exit }
    printf "ratio start, %s / /bin/true, CPU: ours %.3g ms, reference %.3g ms, ratio %.2f (%s, medians of %d rounds; goal at most %.2f, %s)\n",
      name, ours * 1000, ref * 1000, ratio, how, rounds, goal, ratio <= goal ? "met" : "missed"
  }'
done
