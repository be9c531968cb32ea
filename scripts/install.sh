#!/usr/bin/env bash
# Builds the plug-in in Release and installs it where Linux VST3 hosts look for plug-ins, then plays
# the example bassline through it into a WAV file and a picture.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dependencies.sh
scripts/configure.sh
cmake --build build --target BrulkBass_VST3 brulk-render --parallel 2

bundle="build/BrulkBass_artefacts/Release/VST3/Brulk Bass.vst3"
destination="$HOME/.vst3/Brulk Bass.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$destination"
cp -R "$bundle" "$destination"
echo "Installed: $destination"

renders="build/renders"
mkdir -p "$renders"
build/brulk-render examples/bassline.mid -o "$renders/bassline.wav" --plot "$renders/bassline.png" --quiet
echo "Rendered examples/bassline.mid: $PWD/$renders/bassline.wav (to listen to) and $PWD/$renders/bassline.png (to look at)"
