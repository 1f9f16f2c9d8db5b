#!/usr/bin/env bash
# Builds the page and serves it on 127.0.0.1 until Ctrl-C: open the address it prints.
#   web/serve.sh [PORT]    (default 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
web/build.sh
exec node web/server.mjs build-web/page "${1:-8000}"
