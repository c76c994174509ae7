#!/usr/bin/env bash
# Builds what is missing, starts the local station, then the application in the simulator shell.
# Arguments go to the application (for example --edition CorLen or --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh tvapp tvstation >/dev/null
./build/release/station/tvstation >/tmp/tvstation.log 2>&1 &
station=$!
trap 'kill $station 2>/dev/null || true' EXIT
./build/release/app/tvapp "$@"
