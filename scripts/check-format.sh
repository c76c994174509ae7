#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from the house style (.clang-format), naming
# each such file; `scripts/check-format.sh --fix` rewrites them in place.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
[ "${1:-}" = "--fix" ] && fix=1
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [ $fix -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 clang-format -i
  exit 0
fi
drifting=$(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 50 clang-format --dry-run 2>&1 | grep -oE '^[^:]+\.(cpp|h|cc|hpp):' | sort -u | tr -d ':' || true)
if [ -n "$drifting" ]; then
  echo "check-format: these files differ from .clang-format (scripts/check-format.sh --fix rewrites them):" >&2
  echo "$drifting" | sed 's/^/  /' >&2
  exit 1
fi
