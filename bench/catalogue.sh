#!/usr/bin/env bash
# The on-demand catalogue at the sample's size and at 10 and 100 times it: the program opens the
# media centre, turns to the on-demand page, waits until it has settled and quits; its processor
# time (user and system) and its peak memory (maximum resident set) beside the same run against the
# sample catalogue. Cells are made as their blocks come into sight, so a catalogue a hundred times
# larger (some 300 categories and 11,000 series, 6 MB of reply) costs at most twice the sample's.
# Each scale gets a station of its own whose data folder is the sample's but for the catalogue;
# the runs of the three scales take turns within each round, and each figure is the median of the
# rounds. Release build (scripts/build.sh); CATALOGUE_ROUNDS sets how many rounds are made.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${CATALOGUE_APP:-build/release/app/tvapp}
station=build/release/station/tvstation
[ -x "$app" ] && [ -x "$station" ] || bash scripts/build.sh tvapp tvstation >/dev/null
rounds=${CATALOGUE_ROUNDS:-5}
scales=(1 10 100)

source bench/free-port.sh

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
  "$station" --port 0 --log-server-port "$(free_port)" --ftp-port "$(free_port)" --state "$work/state-$scale" \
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

run() {  # scale, output file of "user system maxKB"
  /usr/bin/time -f "%U %S %M" -o "$2" "$app" --home "$work/home-$1" --config-host "${base[$1]}config/" \
    --script "$work/script.txt" >"$work/out-$1.txt" 2>/dev/null
}
# The first start makes the home folder and fetches the configuration, as for every start after it.
for scale in "${scales[@]}"; do run "$scale" "$work/first-$scale"; done
for round in $(seq "$rounds"); do
  for scale in "${scales[@]}"; do run "$scale" "$work/time-$scale-$round"; done
done
# The page showed the catalogue: the first category's name is on it.
for scale in "${scales[@]}"; do
  if ! grep -q "新闻节目" "$work/out-$scale.txt"; then
    echo "bench/catalogue.sh: the on-demand page did not show the catalogue ($scale times the sample):" >&2
    tail -60 "$work/out-$scale.txt" >&2
    exit 1
  fi
done

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu() { for round in $(seq "$rounds"); do awk '{ print $1 + $2 }' "$work/time-$1-$round"; done | median; }
memory() { for round in $(seq "$rounds"); do awk '{ print $3 / 1024 }' "$work/time-$1-$round"; done | median; }
reply_size() { stat -c %s "$work/data-$1/categorys.json"; }
cpu_ref=$(cpu 1)
mem_ref=$(memory 1)
for scale in 10 100; do
  ours=$(cpu "$scale")
  awk -v s="$scale" -v o="$ours" -v r="$cpu_ref" -v n="$rounds" -v kb="$(reply_size "$scale")" 'BEGIN {
    printf "ratio catalogue, %d times the sample (%.1f MB) / the sample, CPU: ours %.3g s, reference %.3g s, ratio %.2f (user and system time of a start to the settled on-demand page, medians of %d runs; goal at most 2.00, %s)\n",
      s, kb / 1048576, o, r, o / r, n, o / r <= 2 ? "met" : "missed"
  }'
  ours=$(memory "$scale")
  awk -v s="$scale" -v o="$ours" -v r="$mem_ref" -v n="$rounds" 'BEGIN {
    printf "ratio catalogue, %d times the sample / the sample, memory: ours %.1f MB, reference %.1f MB, ratio %.2f (peak resident memory, medians of %d runs; goal at most 2.00, %s)\n",
      s, o, r, o / r, n, o / r <= 2 ? "met" : "missed"
  }'
done
