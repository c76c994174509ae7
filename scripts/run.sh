#!/usr/bin/env bash
# Builds what is missing, starts the local station, then the application: in a desktop window when
# a display is there (standard input still takes shell commands), otherwise in the text shell.
# Arguments go to the application (for example --edition CorLen, or --script FILE for the shell).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/release/app/tvapp ]; then
  echo "run.sh: building the application and the station (the first build takes about 20 minutes)"
fi
# The build shows its progress; the configuration step stays quiet.
bash scripts/build.sh tvapp tvstation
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
window=()
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --script "* ]]; then
  window=(--window)
fi
./build/release/app/tvapp "${window[@]}" "$@"
