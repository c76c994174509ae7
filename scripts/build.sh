#!/usr/bin/env bash
# Installs what is missing and builds the release configuration: the application, the station, the
# tools and the benchmarks. Arguments name the targets to build (all of them when none is given).
# CMAKE_BUILD_PARALLEL_LEVEL=3 runs three jobs at once (a shared machine); one per processor unless told.
#
# The release build is warning-free as the test build is, and the optimiser finds faults the test
# build cannot (-Wstringop-overflow, -Wmaybe-uninitialized): a warning in the whole build fails it.
# A build of named targets (run.sh's) prints its warnings and goes on, so a newer compiler's warning
# does not keep a person from running the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Batched like the test build: the same sources in the same batches compile here as in CI (a file
# that only compiled alone could hide a missing include there), and a first build is much shorter.
# The first configure takes a while and prints nothing: say what is happening.
source scripts/build-progress.sh
hold_build_folder build/release build.sh
[ -f build/release/build.ninja ] || echo "build.sh: configuring build/release (CMake)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVAPP_TESTS=OFF -DTVAPP_UNITY_BUILD=ON >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
: >build/release/build.log
say_while_building build/release/build.log build.sh &
progress=$!
trap 'kill "$progress" 2>/dev/null || true' EXIT
cmake --build build/release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}" 2>&1 | tee build/release/build.log
if grep -q "warning:" build/release/build.log; then
  echo "build.sh: the build has warnings:" >&2
  grep "warning:" build/release/build.log | sort -u >&2
  [ $# -gt 0 ] || exit 1
fi
