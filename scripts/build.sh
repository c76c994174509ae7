#!/usr/bin/env bash
# Installs what is missing and builds the release configuration: the application, the station and
# the benchmarks. Arguments name the targets to build (all of them when none is given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Batched like the test build: the same sources in the same batches compile here as in CI (a file
# that only compiled alone could hide a missing include there), and a first build is much shorter.
# The first configure takes a while and prints nothing: say what is happening.
[ -f build/release/build.ninja ] || echo "build.sh: configuring build/release (CMake)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVAPP_TESTS=OFF -DTVAPP_UNITY_BUILD=ON >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build/release -j "$(nproc)" "${targets[@]}"
