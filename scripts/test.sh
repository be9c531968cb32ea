#!/usr/bin/env bash
# Builds everything and runs the whole test suite; fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dependencies.sh
scripts/configure.sh
cmake --build build --parallel 2

# The editor tests and the host test need a display; a virtual one serves.
xvfb-run -a ctest --test-dir build --output-on-failure --parallel 2
