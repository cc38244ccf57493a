#!/usr/bin/env bash
# Configures and builds into build/ (also lays out the sample installation in build/sample).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
