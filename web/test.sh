#!/usr/bin/env bash
# The browser build tested in headless Chromium: builds the page (build-web/page) and the
# native reference it is compared with (build-web/native: crossing-record, polar-table,
# model-table), fetches playwright-core from the npm registry, and runs the browser test,
# which closes with "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

JOBS=$jobs web/build.sh
cmake -S web/native -B build-web/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DCROSSING_WERROR=ON >/dev/null
cmake --build build-web/native -j "$jobs" --target crossing-record polar-table model-table
# playwright-core comes from the npm registry (once; tests/browser/node_modules is reused).
mkdir -p build-web
if ! (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error) >build-web/npm.log 2>&1; then
  echo "web/test.sh: cannot fetch playwright-core from the npm registry ($(npm config get registry 2>/dev/null)); npm's log is in build-web/npm.log" >&2
  exit 1
fi
cd tests/browser
timeout 600 node crossing.test.mjs
