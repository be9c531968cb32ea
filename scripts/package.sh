#!/usr/bin/env bash
# Builds the Debian package into build/ and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dependencies.sh
scripts/configure.sh
cmake --build build --parallel 2
(cd build && cpack > /dev/null)
ls "$PWD"/build/brulk-bass_*_amd64.deb
