#!/usr/bin/env bash
# Installs what is missing and builds the application, the station and the benchmarks (release).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVAPP_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" "$@"
