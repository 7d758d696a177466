#!/usr/bin/env bash
# Installs what is missing, builds Fennick and runs every test headless.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-$ROOT/build}"
ctest --output-on-failure --no-tests=error -j"$(nproc)"
