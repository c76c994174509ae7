# Sourced by the scripts that run the program against a station of their own (the benchmarks,
# start-order.sh): start_station NAME STATION WORK starts STATION on free ports, so that two runs
# at once do not collide, with its state in WORK/station, so that a station someone runs meanwhile
# keeps the default one; sets station_pid and base (the station's address) once it listens. A
# station that does not start ends the script, with what it printed, named NAME.
start_station() {
  local name=$1 station=$2 work=$3
  : >"$work/station.log"
  "$station" --port 0 --log-server-port 0 --ftp-port 0 --state "$work/station" >"$work/station.log" 2>&1 &
  station_pid=$!
  base=""
  for _ in $(seq 100); do
    base=$(sed -n 's/^tvstation: listening on \(.*\)$/\1/p' "$work/station.log")
    [ -n "$base" ] && return 0
    kill -0 "$station_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$station_pid" 2>/dev/null || true
  echo "$name: the station did not start:" >&2
  cat "$work/station.log" >&2
  exit 1
}
