#!/usr/bin/env bash
# Configures and builds into build/ (also lays out the sample installations in
# build/sample and build/sample-exam). With target names, builds only those:
# "bash scripts/build.sh run" builds what running needs, without the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
if (($#)); then targets=(--target "$@"); fi
cmake --build build -j"$(nproc)" "${targets[@]}"
