#!/usr/bin/env bash
# Configures a Ninja build folder, once: configure.sh <folder> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

folder=$1
shift

if [ ! -f "$folder/build.ninja" ]; then
    cmake -S . -B "$folder" -G Ninja "$@"
fi
