#!/usr/bin/env bash
# Installs the dependencies, builds, lays out the sample installation and starts
# the program on it. Extra arguments are ignored by the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
exec build/sample/qorvex "$@"
