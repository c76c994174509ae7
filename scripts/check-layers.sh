#!/usr/bin/env bash
# Fails when an include runs back up the layers (README, "Layout"):
#   platform/             includes nothing of the application or the station;
#   app/lib/, app/service/ include no screen (app/view/);
#   app/lib/              includes no long-running service (app/service/);
#   station/              includes no screen.
# Includes that ran back up before this check existed are listed in scripts/layer-exceptions.txt;
# the list may only shrink: an exception that no longer occurs must be removed from it too.
set -euo pipefail
cd "$(dirname "$0")/.."

exceptions=scripts/layer-exceptions.txt
found=$(mktemp)
trap 'rm -f "$found"' EXIT

# file:included-path for every include of the given pattern in the given folders.
scan() {
  local pattern=$1
  shift
  grep -rnoE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)[^\"]*\"" "$@" 2>/dev/null |
    sed -E 's/^([^:]+):[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"/\1:\2/' || true
}

{
  scan 'app/|lib/|view/|service/|station/' platform
  scan 'view/|app/view/' app/lib app/service station
  scan 'service/|app/service/' app/lib
} | sort -u >"$found"

status=0
new=$(comm -23 "$found" <(grep -v '^#' "$exceptions" | sed '/^$/d' | sort -u))
if [ -n "$new" ]; then
  echo "check-layers: includes that run back up the layers:"
  printf '  %s\n' $new
  status=1
fi
gone=$(comm -13 "$found" <(grep -v '^#' "$exceptions" | sed '/^$/d' | sort -u))
if [ -n "$gone" ]; then
  echo "check-layers: these exceptions no longer occur; remove them from $exceptions:"
  printf '  %s\n' $gone
  status=1
fi
exit $status
