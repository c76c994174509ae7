#!/usr/bin/env bash
# Fails when an include runs back up the layers (README, "Layout"), whatever its spelling: each
# include is resolved as the compiler resolves it (scripts/check-layers.py). The checker's own test
# runs first, so a checker that stopped catching the known spellings fails too.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 scripts/check-layers.py --self-test
python3 scripts/check-layers.py
