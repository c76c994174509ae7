#!/usr/bin/env bash
# Frame times of the desktop window while a person scrolls the news with the wheel: the release
# build on an X server of its own (Xvfb), against a local station on free ports, the wheel turned
# by xdotool. Prints the window's own figures (each frame drawn and sent to the display: median, 95th
# percentile, slowest, and how many took longer than a frame at 60 Hz, 16.7 ms): the scroll's
# ("in use", from the first turn of the wheel) and, apart, the start's before it; and the program's
# peak memory. WINDOW_NOTCHES sets how many wheel notches each way (default 60); WINDOW_BUILD names
# another build folder (build/test: the sanitized test build, far slower than the release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${WINDOW_BUILD:-build/release}
app=$build/app/tvapp
station=$build/station/tvstation
if [ ! -x "$app" ] || [ ! -x "$station" ]; then bash scripts/build.sh tvapp tvstation >/dev/null; fi
notches=${WINDOW_NOTCHES:-60}


work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${WINDOW_KEEP:-}" ]; then echo "bench/window.sh: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# An X server on a free display: Xvfb writes the display's number when it is ready.
Xvfb -displayfd 3 -screen 0 1000x1400x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

source scripts/own-station.sh
start_station bench/window.sh "$station" "$work"
pids+=("$station_pid")

# A home past the welcome pages, as every start after the first.
printf 'swipe left\nswipe left\nswipe left\ntap #3\nquit\n' >"$work/first.txt"
"$app" --home "$work/home" --config-host "${base}config/" --script "$work/first.txt" >/dev/null 2>&1

mkfifo "$work/input"
/usr/bin/time -f 'peak memory %M KB' -o "$work/memory" \
  "$app" --window --home "$work/home" --config-host "${base}config/" --log-stderr <"$work/input" \
  >"$work/out" 2>"$work/log" &
pids+=($!)
exec 4>"$work/input"
window=""
for _ in $(seq 200); do
  window=$(xdotool search --class '^tvapp$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "bench/window.sh: no window" >&2; cat "$work/log" >&2; exit 1; }
# Past the start-up advert, onto the news list.
printf 'wait 1\ntap 跳过\nidle 5\n' >&4
sleep 4
xdotool mousemove --window "$window" 375 900
for button in 5 4; do xdotool click --repeat "$notches" --delay 30 "$button"; done
printf 'quit\n' >&4
exec 4>&-
wait "${pids[-1]}" || true
grep -o 'window: start-up, .*' "$work/log" | tail -n 1
grep -o 'window: in use, .*' "$work/log" | tail -n 1 || echo "bench/window.sh: the window logged no scroll" >&2
cat "$work/memory"
