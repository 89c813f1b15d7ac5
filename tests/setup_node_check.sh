#!/usr/bin/env bash
# scripts/setup stops, saying which Node.js is needed and where to get it,
# when the node on the PATH cannot build the interface (Vite 8 needs 20.19
# or later, 22.12 or later on the 22 line), before it installs anything.
#   tests/setup_node_check.sh <source tree>
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Debian 12's own, the last 20 before 20.19, an odd line, the last 22 before 22.12.
for version in v18.20.4 v20.18.3 v21.7.3 v22.11.0; do
  printf '#!/bin/sh\necho %s\n' "$version" >"$work/bin/node"
  chmod +x "$work/bin/node"
  if out=$(PATH="$work/bin:$PATH" "$root/scripts/setup" --program 2>&1); then
    echo "node $version was taken: $out" >&2
    exit 1
  fi
  for expected in "node $version is too old" "Node.js 20.19 or later is needed" "deb.nodesource.com/setup_22.x"; do
    if [[ $out != *"$expected"* ]]; then
      echo "with node $version the setup did not say \"$expected\": $out" >&2
      exit 1
    fi
  done
done
echo "setup refuses node 18.20, 20.18, 21.7 and 22.11"
