#!/usr/bin/env bash
# Makes the README's picture of the window, docs/window.png, from the program itself: scripts/run.sh
# on a virtual display of its own (Xvfb) with a new home, past the welcome pages and the start-up
# advert to the settled news home, and the window's pixels read back from the X server.
#
#   scripts/window-picture.sh              the release build (built first, as run.sh does)
#   RUN_BUILD=build/test scripts/window-picture.sh   another build folder's programs, as they are
#   scripts/window-picture.sh OUT.png      another file
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m -- "${1:-$root/docs/window.png}")
build=${RUN_BUILD:-$root/build/release}
if [ -z "${RUN_BUILD:-}" ]; then bash "$root/scripts/build.sh" tvapp tvstation windowshot; fi
build=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tvapp-picture.XXXXXX")
xvfb='' app=''
cleanup() {
  if [ -n "$app" ]; then
    kill -- -"$app" 2>/dev/null || true
    # The program keeps its settings as it ends: its home is removed once every process of the run
    # has gone (a bounded wait), not while it still writes there.
    for ((i = 0; i < 300; i++)); do
      kill -0 -- -"$app" 2>/dev/null || break
      sleep 0.1
    done
  fi
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, at a size that holds the window at the default scale.
exec {displayfd}>"$work/display"
Xvfb -displayfd "$displayfd" -screen 0 1280x1400x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
until [ -s "$work/display" ]; do
  kill -0 "$xvfb" 2>/dev/null || { echo "window-picture.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
display=:$(head -n 1 "$work/display")

# The walk a newcomer takes to the first screen, then a mark once it has settled; the window stays
# up until the picture is taken.
cat >"$work/walk.txt" <<WALK
swipe left
swipe left
swipe left
tap #3
skip 跳过
idle 60
screenshot $work/settled.png
wait 120
quit
WALK
DISPLAY=$display RUN_BUILD=$build setsid bash "$root/scripts/run.sh" --home "$work/home" --window \
  --script "$work/walk.txt" >"$work/run.log" 2>&1 &
app=$!
for ((i = 0; i < 3000; i++)); do
  [ -f "$work/settled.png" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$work/settled.png" ]; then
  echo "window-picture.sh: the first screen did not settle; run.sh said:" >&2
  tail -n 40 "$work/run.log" >&2
  exit 1
fi
window=$(DISPLAY=$display xdotool search --onlyvisible --class tvapp | head -n 1 || true)
[ -n "$window" ] || window=$(DISPLAY=$display xdotool search --onlyvisible --name . | head -n 1 || true)
if [ -z "$window" ]; then
  echo "window-picture.sh: no window on the display" >&2
  exit 1
fi
# The window is drawn again at most at the display's rate: a moment for the last change to reach it.
sleep 1
mkdir -p "$(dirname "$out")"
"$build/tools/windowshot/windowshot" "$display" "$window" "$out"
echo "window-picture.sh: wrote $out"
