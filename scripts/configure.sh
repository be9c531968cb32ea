#!/usr/bin/env bash
# Configures a Ninja build folder: configure.sh [folder [cmake options...]]
# With no arguments: the Release build in build/. A folder is configured again, from a fresh cache,
# whenever it was last configured with other options, so that no changed option is silently ignored.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build}
shift || true
[ $# -gt 0 ] || set -- -DCMAKE_BUILD_TYPE=Release

options_file="$folder/configure-options"
options="$(printf '%s\n' "$@")"

if [ ! -f "$folder/build.ninja" ] || [ "$(cat "$options_file" 2>/dev/null)" != "$options" ]; then
    rm -f "$folder/CMakeCache.txt"
    cmake -S . -B "$folder" -G Ninja "$@"
    printf '%s\n' "$options" > "$options_file"
fi
