#!/usr/bin/env bash
# Installs the dependencies, builds what running needs (the program, its
# components and tools, the sample installations; no tests), and starts the
# program on the practice sample. Extra arguments are ignored by the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh run
exec build/sample/qorvex "$@"
