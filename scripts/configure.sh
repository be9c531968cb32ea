#!/usr/bin/env bash
# Configures a Ninja build folder, once: configure.sh [folder [cmake options...]]
# With no arguments: the Release build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build}
shift || true
[ $# -gt 0 ] || set -- -DCMAKE_BUILD_TYPE=Release

if [ ! -f "$folder/build.ninja" ]; then
    cmake -S . -B "$folder" -G Ninja "$@"
fi
