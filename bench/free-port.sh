# A port nothing listens on, for the start-up and window figures' stations (sourced by bench/*.sh).
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "$(basename "$0"): no free port found" >&2
  exit 1
}
