#!/usr/bin/env bash
# Builds what is missing, starts the local station, then the application in the simulator shell.
# Arguments go to the application (for example --edition CorLen or --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh tvapp tvstation >/dev/null
log=/tmp/tvstation.log
# The station also starts the submissions' FTP server (vsftpd) on TVAPP_FTP_PORT (default 18021).
./build/release/station/tvstation --ftp-port "${TVAPP_FTP_PORT:-18021}" >"$log" 2>&1 &
station=$!
trap 'kill $station 2>/dev/null || true' EXIT
# The application's first request goes out at once: wait until the station listens.
for _ in $(seq 100); do
  grep -q "^tvstation: listening on" "$log" && break
  if ! kill -0 "$station" 2>/dev/null; then
    # Most often another station already listens on the port; the application then uses that one.
    echo "run.sh: the station did not start: $(tail -n 1 "$log")" >&2
    break
  fi
  sleep 0.1
done
./build/release/app/tvapp "$@"
