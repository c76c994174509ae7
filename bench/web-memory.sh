#!/usr/bin/env bash
# The memory of the web engine with an article shown: the release build against a local station on
# free ports, without a display (so the engine starts its private one), the article opened by a push
# as a reader's tap on a notification opens it. Once the page has loaded and been drawn (`idle`), one
# line per process: the program, each of the engine's web processes, its network process and the
# private display (Xvfb), each with its resident memory (RSS), its proportional share (PSS, the
# pages it shares with others counted by their share), its private pages (USS) and its private
# dirty pages, from /proc/<pid>/smaps_rollup; then their sum, and the program alone at its first
# screen, before any page. The ratio is of private dirty pages (the heap, stacks, relocated data,
# written buffers), which no other process can share: PSS shrinks when other programs map the same
# libraries (the same program read 23 to 38 times its first screen with what else ran), and USS
# counts clean pages of the program's file and the engine's libraries as private only while no
# other process maps them (the ratio on USS read 29.0, 29.3 and 13.4 for the same program). WEB_MEMORY_APP names another
# build of the program (build/test/app/tvapp: the sanitizer inflates the program's own figure);
# WEB_MEMORY_KEEP keeps the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${WEB_MEMORY_APP:-build/release/app/tvapp}
station=$(dirname "$(dirname "$app")")/station/tvstation
[ -x "$app" ] && [ -x "$station" ] || bash scripts/build.sh tvapp tvstation >/dev/null


work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${WEB_MEMORY_KEEP:-}" ]; then echo "bench/web-memory.sh: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# The engine's own display, as on a server or a phone: none is given.
unset DISPLAY WAYLAND_DISPLAY

source scripts/own-station.sh
start_station bench/web-memory.sh "$station" "$work"
pids+=("$station_pid")

# A home past the welcome pages, as every start after the first.
printf 'swipe left\nswipe left\nswipe left\ntap #3\nquit\n' >"$work/first.txt"
"$app" --home "$work/home" --config-host "${base}config/" --script "$work/first.txt" >/dev/null 2>&1 || true

# The commands come through a pipe, so the program waits, the article on show, while it is measured.
mkfifo "$work/commands"
"$app" --home "$work/home" --config-host "${base}config/" --script "$work/commands" >"$work/out" 2>&1 &
app_pid=$!
pids+=("$app_pid")
exec 3>"$work/commands"

# Runs shell lines and waits until the program has done them (it echoes each line as it runs it).
marks=0
run() {
  marks=$((marks + 1))
  printf '%s\n# done %d\n' "$1" "$marks" >&3
  for _ in $(seq 1800); do
    grep -q "^> # done $marks\$" "$work/out" && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "bench/web-memory.sh: the program did not get through: $1" >&2
  tail -40 "$work/out" >&2
  exit 1
}

# RSS, PSS, USS (private clean and dirty pages) and private dirty pages of a process in MB.
memory() {
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_Clean:/ { u += $2 } /^Private_Dirty:/ { u += $2; d += $2 }
       END { printf "%.1f %.1f %.1f %.1f", r / 1024, p / 1024, u / 1024, d / 1024 }' "/proc/$1/smaps_rollup"
}
# The processes the program started (its web and network processes, its display), and theirs.
descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
name_of() { basename "$(readlink "/proc/$1/exe")"; }

run $'idle 20\ntap 跳过\nidle 20'
read -r first_rss first_pss first_uss first_dirty <<<"$(memory "$app_pid")"
run $'background\npush {"type":"new","value":"12;;3400"}\nforeground\nidle 60\ndump'
# The article's body is a web page of the engine's.
if ! grep -q "WebView" "$work/out"; then
  echo "bench/web-memory.sh: no article was shown:" >&2
  tail -60 "$work/out" >&2
  exit 1
fi

total_rss=0
total_pss=0
total_uss=0
total_dirty=0
line() {
  printf 'web memory, %-30s RSS %7.1f MB, PSS %7.1f MB, USS %7.1f MB, private dirty %7.1f MB\n' "$1:" "$2" "$3" \
    "$4" "$5"
  total_rss=$(awk -v a="$total_rss" -v b="$2" 'BEGIN { print a + b }')
  total_pss=$(awk -v a="$total_pss" -v b="$3" 'BEGIN { print a + b }')
  total_uss=$(awk -v a="$total_uss" -v b="$4" 'BEGIN { print a + b }')
  total_dirty=$(awk -v a="$total_dirty" -v b="$5" 'BEGIN { print a + b }')
}
read -r rss pss uss dirty <<<"$(memory "$app_pid")"
line "tvapp ($app_pid)" "$rss" "$pss" "$uss" "$dirty"
for pid in $(descendants "$app_pid"); do
  [ -r "/proc/$pid/smaps_rollup" ] || continue
  read -r rss pss uss dirty <<<"$(memory "$pid")"
  line "$(name_of "$pid") ($pid)" "$rss" "$pss" "$uss" "$dirty"
done
printf 'web memory, %-30s RSS %7.1f MB, PSS %7.1f MB, USS %7.1f MB, private dirty %7.1f MB\n' "all of them:" \
  "$total_rss" "$total_pss" "$total_uss" "$total_dirty"
printf 'web memory, %-30s RSS %7.1f MB, PSS %7.1f MB, USS %7.1f MB, private dirty %7.1f MB\n' "tvapp before any page:" \
  "$first_rss" "$first_pss" "$first_uss" "$first_dirty"
awk -v o="$total_dirty" -v r="$first_dirty" -v orss="$total_rss" -v rrss="$first_rss" -v op="$total_pss" \
  -v rp="$first_pss" -v ou="$total_uss" -v ru="$first_uss" 'BEGIN {
  printf "ratio web memory, an article shown / the first screen: ours %.1f MB, reference %.1f MB, ratio %.2f (private dirty, the memory of the program and every process it started that no other process can share, against the program alone before any page; RSS %.1f / %.1f MB, PSS %.1f / %.1f MB, USS %.1f / %.1f MB beside it; no goal, shown for comparison)\n",
    o, r, o / r, orss, rrss, op, rp, ou, ru
}'
printf 'quit\n' >&3
exec 3>&-
wait "$app_pid" 2>/dev/null || true
