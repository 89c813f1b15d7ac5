#!/usr/bin/env bash
# Runs the end-to-end flows against the built bridge (BRIDGE_BIN, default
# <repo>/build/tavrune-bridge) in Debian's Chromium.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund
fi
# Each file starts its own bridge with its own data folder and its own
# browser, so files run side by side: one per core, at most four, at least two.
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
[ "$jobs" -lt 2 ] && jobs=2
# A test that hangs fails after ten minutes instead of holding the run.
exec node --test --test-concurrency="$jobs" --test-timeout=600000 flows/
