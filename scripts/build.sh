#!/usr/bin/env bash
# Installs what is missing and builds the release configuration: the application, the station and
# the benchmarks. Arguments name the targets to build (all of them when none is given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVAPP_TESTS=OFF >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build/release -j "$(nproc)" "${targets[@]}"
