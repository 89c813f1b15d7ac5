#!/usr/bin/env bash
# Runs the end-to-end flows against the built bridge (BRIDGE_BIN, default
# <repo>/build/tavrune-bridge) in Debian's Chromium.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund
fi
exec node --test --test-concurrency=1 flows/
