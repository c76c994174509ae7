#!/usr/bin/env bash
# Builds what is missing, starts the local station, then the application: in a desktop window when
# a display is there (standard input still takes shell commands), otherwise in the text shell.
# Arguments go to the application (for example --edition CorLen, or --script FILE for the shell).
#
# The station's ports: TVAPP_PORT (HTTP), TVAPP_LOG_PORT (the analytics log server) and
# TVAPP_FTP_PORT (the submissions' FTP server). Unset, each is the first free port from 18080,
# 18081 and 18021 on, so two checkouts or two people on one machine each get a station of their own,
# and the application is pointed at its own (--config-host).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/release/app/tvapp ]; then
  echo "run.sh: building the application and the station (the first build takes about 20 minutes)"
fi
# The build shows its progress; the configuration step stays quiet.
bash scripts/build.sh tvapp tvstation

# Whether something on this machine listens on a TCP port.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# The first port from $1 on that nobody listens on and that is not in the rest of the arguments.
free_port() {
  local port=$1
  shift
  while listening "$port" || [[ " $* " == *" $port "* ]]; do port=$((port + 1)); done
  echo "$port"
}
http_port=${TVAPP_PORT:-$(free_port 18080)}
log_port=${TVAPP_LOG_PORT:-$(free_port 18081 "$http_port")}
ftp_port=${TVAPP_FTP_PORT:-$(free_port 18021 "$http_port" "$log_port")}

# The station's log lies beside the application's, in the home folder the application uses.
home=${TVAPP_HOME:-$HOME/.local/share/tvapp}
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [ "${args[i]}" = "--home" ] && home=${args[i + 1]}
done
mkdir -p "$home/Library/Logs"
log=$home/Library/Logs/tvstation.log
echo "run.sh: the station listens on 127.0.0.1:$http_port (log server $log_port, FTP $ftp_port); its log goes to $log"
./build/release/station/tvstation --port "$http_port" --log-server-port "$log_port" --ftp-port "$ftp_port" >"$log" 2>&1 &
station=$!
trap 'kill $station 2>/dev/null || true' EXIT
# The application's first request goes out at once: wait until the station listens.
for _ in $(seq 100); do
  grep -q "^tvstation: listening on" "$log" && break
  if ! kill -0 "$station" 2>/dev/null; then
    # A port given by its variable that another process holds: nothing to talk to.
    echo "run.sh: the station did not start: $(tail -n 1 "$log")" >&2
    exit 1
  fi
  sleep 0.1
done
window=()
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --script "* ]]; then
  window=(--window)
fi
./build/release/app/tvapp --config-host "http://127.0.0.1:$http_port/config/" "${window[@]}" "$@"
