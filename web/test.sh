#!/usr/bin/env bash
# The browser build tested in headless Chromium: builds the page (build-web/page) and the
# native reference it is compared with (build-web/native: crossing-record, polar-table,
# model-table), installs playwright-core, and runs the browser test, which closes with
# "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

JOBS=$jobs web/build.sh
cmake -S web/native -B build-web/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DCROSSING_WERROR=ON >/dev/null
cmake --build build-web/native -j "$jobs" --target crossing-record polar-table model-table
(cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
cd tests/browser
timeout 600 node crossing.test.mjs
