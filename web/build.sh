#!/usr/bin/env bash
# Builds the browser page with Debian's emscripten into build-web/page/.
set -euo pipefail
cd "$(dirname "$0")/.."
# Node 20 does not find Debian's acorn, which em++ needs, without this.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCROSSING_WERROR=ON >/dev/null
cmake --build build-web -j "${JOBS:-8}"
