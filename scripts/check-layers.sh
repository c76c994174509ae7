#!/usr/bin/env bash
# Fails when an include runs back up the layers (docs/layout.md), whatever its spelling: each
# include is resolved as the compiler resolves it, through every header it reaches in any folder
# (scripts/check-layers.py), and an include through a macro is refused in app/ and platform/. The
# checker's own test runs first, so a checker that stopped catching the known cases fails too.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 scripts/check-layers.py --self-test
python3 scripts/check-layers.py
