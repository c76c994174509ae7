#!/usr/bin/env bash
# Builds what is missing, starts a local station of its own, then the application: in a desktop
# window when a display is there (standard input still takes shell commands), otherwise in the text
# shell. Arguments go to the application (for example --edition CorLen, or --script FILE for the
# shell).
#
# The station takes free ports itself and writes them to a file of this run, which the application
# is then pointed at (--config-host): two people, or two checkouts, on one machine each get a
# station of their own, even when started in the same second. TVAPP_PORT (HTTP), TVAPP_LOG_PORT
# (the analytics log server) and TVAPP_FTP_PORT (the submissions' FTP server) choose a port instead.
# RUN_BUILD names another build folder, used as it is (build/test: the sanitized test build).
#
# Paths mean what they mean where the command was typed (--home DIR, --script FILE, a relative HOME
# or TVAPP_HOME): the script stays in that folder and names the checkout's files from its own place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
[ -z "${RUN_BUILD:-}" ] || build=$(cd "$RUN_BUILD" && pwd)

# A configured build goes straight to ninja, which finds nothing to do when the build is current
# (its own check, about a second): the package check and CMake's configure step run only for the
# first build. A build that fails stops here, its errors shown once.
if [ -z "${RUN_BUILD:-}" ]; then
  source "$root/scripts/build-progress.sh"
  if [ -f "$build/build.ninja" ] && command -v ninja >/dev/null; then
    hold_build_folder "$build" run.sh
    progress_log=$(mktemp "${TMPDIR:-/tmp}/tvapp-build.XXXXXX")
    say_while_building "$progress_log" run.sh &
    progress=$!
    built=0
    ninja -C "$build" tvapp tvstation 2>&1 | tee "$progress_log" | {
      grep --line-buffered -v -e '^ninja: Entering directory' -e '^ninja: no work to do' -e 'Re-checking globbed directories' || true
    } || built=$?
    kill "$progress" 2>/dev/null || true
    rm -f "$progress_log"
    exec {build_lock}>&-
    if [ "$built" != 0 ]; then
      echo "run.sh: the build failed (its errors are above); the application was not started" >&2
      exit 1
    fi
  else
    if [ ! -x "$build/app/tvapp" ]; then
      echo "run.sh: building the application and the station (a first build takes some 4 minutes on 8 free" \
        "cores; 24.4 minutes to the first screen were measured on 4 cores busy with other work)"
    fi
    echo "run.sh: checking the packages the build needs (what is missing is installed first)"
    bash "$root/scripts/build.sh" tvapp tvstation
  fi
fi

# The home folder the application uses; the station's log lies beside the application's, and a
# home other than the default keeps the station's state too, so that each home has the accounts and
# posts of its own station and two homes run side by side.
home=${TVAPP_HOME:-${HOME:-/tmp}/.local/share/tvapp}
own_home=${TVAPP_HOME:+yes}
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  if [ "${args[i]}" = "--home" ]; then
    home=${args[i + 1]}
    own_home=yes
  fi
done
home=$(realpath -m -- "$home")
state=()
[ -z "$own_home" ] || state=(--state "$home/Library/tvstation")
log=$home/Library/Logs/tvstation.log
# The home and the station's log are the reader's alone, as everything the program keeps there.
(umask 077 && mkdir -p "$home/Library/Logs" && touch "$log")

# The station writes the ports it took to a file of this run once everything listens (or why it
# could not start); its lines are added to the log, which keeps what earlier stations wrote.
run=$(mktemp -d "${TMPDIR:-/tmp}/tvapp-run.XXXXXX")
ports=$run/ports
echo "run.sh: a station starts, $(date '+%F %T')" >>"$log"
logged=$(stat -c %s "$log")
"$build/station/tvstation" --port "${TVAPP_PORT:-0}" --log-server-port "${TVAPP_LOG_PORT:-0}" \
  --ftp-port "${TVAPP_FTP_PORT:-0}" "${state[@]}" --ports-file "$ports" >>"$log" 2>&1 &
station=$!
trap 'kill $station 2>/dev/null || true; rm -rf "$run"' EXIT
# The application's first request goes out at once: wait until this run's station listens.
until [ -f "$ports" ]; do
  if ! kill -0 "$station" 2>/dev/null; then
    [ -f "$ports" ] && break
    # Why, in the station's own words (its lines of this start).
    echo "run.sh: the station ended before it listened; its log: $log" >&2
    tail -c +"$((logged + 1))" "$log" | sed 's/^/  /' >&2
    exit 1
  fi
  sleep 0.05
done
http_port='' log_port='' ftp_port=''
while read -r name value; do
  case $name in
    http) http_port=$value ;;
    log) log_port=$value ;;
    ftp) ftp_port=$value ;;
    error)
      if [[ $value == *"in use by another station"* ]]; then
        echo "run.sh: the home $home is in use: another run.sh (and its station) runs on it." \
          "End that one, or give this one a home of its own (--home DIR)." >&2
      else
        echo "run.sh: the station did not start: $value" >&2
      fi
      exit 1
      ;;
  esac
done <"$ports"
ftp="FTP $ftp_port"
[ "$ftp_port" != 0 ] || ftp="no FTP server"
echo "run.sh: the station listens on 127.0.0.1:$http_port (log server $log_port, $ftp); its log: $log"

window=()
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --script "* ]]; then
  window=(--window)
fi
"$build/app/tvapp" --config-host "http://127.0.0.1:$http_port/config/" "${window[@]}" "$@"
