#!/usr/bin/env bash
# Start-up figures of the release build: `tvapp --help`, and a start to the first screen (the
# program launches against the local station, prints its first screen and quits). Run by
# scripts/bench.sh after the release build; installs hyperfine when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v hyperfine >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends hyperfine >/dev/null
fi
app=build/release/app/tvapp
station=build/release/station/tvstation
[ -x "$app" ] && [ -x "$station" ] || bash scripts/build.sh tvapp tvstation >/dev/null

work=$(mktemp -d)
port=18580
"$station" --port "$port" --log-server-port $((port + 1)) >"$work/station.log" 2>&1 &
station_pid=$!
trap 'kill $station_pid 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  grep -q "^tvstation: listening on" "$work/station.log" && break
  sleep 0.1
done
printf 'quit\n' >"$work/quit.txt"

# Goals on a quiet machine: --help within 20 ms, the first screen within 50 ms (measured to the end
# of the process, so the quit and exit count too).
hyperfine -N --warmup 3 --runs 40 --style basic \
  -n "tvapp --help" "$app --help" \
  -n "tvapp to the first screen" \
  "$app --home $work/home --config-host http://127.0.0.1:$port/config/ --script $work/quit.txt"
