#!/usr/bin/env bash
# Builds the plug-in in Release and installs it where Linux VST3 hosts look for plug-ins.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dependencies.sh
scripts/configure.sh build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target BrulkBass_VST3 --parallel 2

bundle="build/BrulkBass_artefacts/Release/VST3/Brulk Bass.vst3"
destination="$HOME/.vst3/Brulk Bass.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$destination"
cp -R "$bundle" "$destination"
echo "Installed: $destination"
