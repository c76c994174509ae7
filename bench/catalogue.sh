#!/usr/bin/env bash
# The on-demand catalogue at the sample's size and at 10 and 100 times it: the program opens the
# media centre, turns to the on-demand page, waits until it has settled and quits; its processor
# time (user and system) and its peak memory (maximum resident set) beside the same run against the
# sample catalogue. A category's series are made, and its cells, as its block comes into sight, so a
# catalogue a hundred times larger (some 300 categories and 11,000 series, 5 MB of reply) costs at
# most twice the sample's.
# Each scale gets a station of its own whose data folder is the sample's but for the catalogue;
# the runs of the three scales take turns within each round, a ratio is the median of the rounds'
# ratios, and a figure the median of the rounds'.
#
# What moved these ratios from run to run (1.88 to 2.96 at 100 times, goal 2) was the reference:
# the sample's run costs some 0.15 s of processor time, nearly all of it the part every scale shares
# (the program's start, the advert's seconds, the media centre's live tab; its own on-demand page is
# a few milliseconds), and that part moves by a third with the machine's load, as the first-screen
# figure does. On top of it, the user and system times /usr/bin/time reports count in 10 ms ticks
# and read 20 to 50 ms away from the time actually spent on the processor, a sixth to a third of the
# reference. So the processor time is perf's task clock where perf may count (the /usr/bin/time
# that reads the peak memory within it adds a millisecond or so), each round's runs are compared
# with each other, and the shared part is measured in the same rounds and printed, so a reader sees
# what the reference is made of. Timers cost some 5 ms a second of waiting, so a station slow to
# serve the large reply adds a little to our side. The large catalogue's own cost is receiving its
# reply and reading over it once, counting each category's series: making all 11,000 series at once
# (a hundred thousand allocations and the page faults of 10 MB of fresh heap) held the ratio at 1.99
# to 2.18, where it now reads about 1.5.
#
# Release build (scripts/build.sh); BENCH_DIR runs another build folder's programs (not built);
# CATALOGUE_ROUNDS sets how many rounds are made (default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BENCH_DIR:-build/release}
app=${CATALOGUE_APP:-$dir/app/tvapp}
station=$dir/station/tvstation
if [ ! -x "$app" ] || [ ! -x "$station" ]; then
  if [ "$dir" != build/release ]; then
    echo "bench/catalogue.sh: $app or $station is missing" >&2
    exit 1
  fi
  bash scripts/build.sh tvapp tvstation >/dev/null
fi
rounds=${CATALOGUE_ROUNDS:-7}
scales=(1 10 100)


work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${CATALOGUE_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# A data folder per scale: the sample files as they are, the catalogue's categories repeated with
# catalogue numbers of their own.
for scale in "${scales[@]}"; do
  mkdir -p "$work/data-$scale"
  for f in station/data/*; do ln -s "$PWD/$f" "$work/data-$scale/"; done
  rm "$work/data-$scale/categorys.json"
  python3 - "$scale" station/data/categorys.json "$work/data-$scale/categorys.json" <<'EOF'
import copy, json, sys
scale = int(sys.argv[1])
catalogue = json.load(open(sys.argv[2], encoding="utf-8"))
root = catalogue["40"]["children"][0]
sample = root["children"]
categories = []
for copy_index in range(scale):
    for category in sample:
        c = copy.deepcopy(category)
        if copy_index:
            c["catid"] = f"{c['catid']}{copy_index:03d}"
            c["catname"] = f"{c['catname']} {copy_index + 1}"
            for series in c.get("children", []):
                series["catid"] = f"{series['catid']}{copy_index:03d}"
        categories.append(c)
root["children"] = categories
json.dump(catalogue, open(sys.argv[3], "w", encoding="utf-8"), ensure_ascii=False)
EOF
done

# One station per scale; its address once it listens.
declare -A base
for scale in "${scales[@]}"; do
  log=$work/station-$scale.log
  : >"$log"
  "$station" --port 0 --log-server-port 0 --ftp-port 0 --state "$work/state-$scale" \
    --data "$work/data-$scale" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    base[$scale]=$(sed -n 's/^tvstation: listening on \(.*\)$/\1/p' "$log")
    [ -n "${base[$scale]}" ] && break
    sleep 0.1
  done
  if [ -z "${base[$scale]}" ]; then
    echo "bench/catalogue.sh: the station did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
done

# The start's advert covers the screen for its few seconds first.
cat >"$work/script.txt" <<'EOF'
wait 6
open MediaCenterController {"live_catid":"30","vod_catlist_catid":"40","vod_banner_catid":"60","vodMoreCatid":"61"}
idle 10
tap 点播
idle 30
dump
quit
EOF
# The part every scale shares: the same start and live tab, without turning to the on-demand page.
head -3 "$work/script.txt" >"$work/shared.txt"
echo quit >>"$work/shared.txt"

perf_cpu=0
if command -v perf >/dev/null && perf stat -x, -e task-clock -o /dev/null -- /bin/true >/dev/null 2>&1; then
  perf_cpu=1
fi
run() {  # scale, script, output file of "cpu_seconds maxKB"
  local out=$work/out-$1.txt
  [ "$2" = shared.txt ] && out=$work/out-shared.txt
  local command=(/usr/bin/time -f "%U %S %M" -o "$3.time" "$app" --home "$work/home-$1"
    --config-host "${base[$1]}config/" --script "$work/$2")
  if [ "$perf_cpu" = 1 ]; then
    perf stat -x, -e task-clock -o "$3.perf" -- "${command[@]}" >"$out" 2>/dev/null
    awk -F, -v kb="$(awk '{ print $3 }' "$3.time")" '$3 == "task-clock" { print $1 / 1000, kb }' "$3.perf" >"$3"
  else
    "${command[@]}" >"$out" 2>/dev/null
    awk '{ print $1 + $2, $3 }' "$3.time" >"$3"
  fi
}
# The first start makes the home folder and fetches the configuration, as for every start after it.
for scale in "${scales[@]}"; do run "$scale" script.txt "$work/first-$scale"; done
for round in $(seq "$rounds"); do
  for scale in "${scales[@]}"; do run "$scale" script.txt "$work/time-$scale-$round"; done
  run 1 shared.txt "$work/time-shared-$round"
done
# The page showed the catalogue: the first category's name is on it.
for scale in "${scales[@]}"; do
  if ! grep -q "新闻节目" "$work/out-$scale.txt"; then
    echo "bench/catalogue.sh: the on-demand page did not show the catalogue ($scale times the sample):" >&2
    tail -60 "$work/out-$scale.txt" >&2
    exit 1
  fi
done

how="processor time by perf's task clock"
[ "$perf_cpu" = 1 ] || how="user and system time"
python3 - "$work" "$rounds" "$how" "$(stat -c %s "$work/data-10/categorys.json")" "$(stat -c %s "$work/data-100/categorys.json")" <<'EOF'
import statistics, sys
work, rounds, how = sys.argv[1], int(sys.argv[2]), sys.argv[3]
size = {10: int(sys.argv[4]), 100: int(sys.argv[5])}
def run(scale, r):
    cpu, kb = open(f"{work}/time-{scale}-{r}").read().split()
    return float(cpu), float(kb) / 1024
def figure(scale, part):
    return statistics.median(run(scale, r)[part] for r in range(1, rounds + 1))
def ratios(scale, part):
    return [run(scale, r)[part] / run(1, r)[part] for r in range(1, rounds + 1)]
shared, reference = figure("shared", 0), figure(1, 0)
print(f"catalogue: the part every scale shares (start, advert, live tab) {shared:.3g} s of the sample's {reference:.3g} s "
      f"({how}, medians of {rounds} runs)")
for scale in (10, 100):
    each = ratios(scale, 0)
    r = statistics.median(each)
    print(f"ratio catalogue, {scale} times the sample ({size[scale] / 1048576:.1f} MB) / the sample, CPU: ours {figure(scale, 0):.3g} s, "
          f"reference {reference:.3g} s, ratio {r:.2f} ({how} of a start to the settled on-demand page, median of {rounds} "
          f"rounds' ratios, which read {min(each):.2f} to {max(each):.2f}; goal at most 2.00, {'met' if r <= 2 else 'missed'})")
    r = statistics.median(ratios(scale, 1))
    print(f"ratio catalogue, {scale} times the sample / the sample, memory: ours {figure(scale, 1):.1f} MB, "
          f"reference {figure(1, 1):.1f} MB, ratio {r:.2f} (peak resident memory, medians of {rounds} rounds' ratios; "
          f"goal at most 2.00, {'met' if r <= 2 else 'missed'})")
EOF
