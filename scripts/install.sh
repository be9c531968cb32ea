#!/usr/bin/env bash
# Builds the instrument in Release and installs every format for the current user, where Linux
# hosts and desktops look for each, and the factory presets where VST3 hosts list them; then plays
# the example bassline through it into a WAV file and a picture. Prints what went where.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dependencies.sh
scripts/configure.sh
cmake --build build --target BrulkBass_VST3 BrulkBass_VST3_Snapshots BrulkBass_VST3_Presets BrulkBass_LV2 \
    BrulkBass_LV2_Presets BrulkBass_Standalone brulk-render --parallel 2

artefacts="build/BrulkBass_artefacts/Release"
applications="$HOME/.local/share/applications"

# place SOURCE DESTINATION: copies a file or a bundle folder, replacing what was there.
place() {
    mkdir -p "$(dirname "$2")"
    rm -rf "$2"
    cp -R "$1" "$2"
    echo "Installed: $2"
}

place "$artefacts/VST3/Brulk Bass.vst3" "$HOME/.vst3/Brulk Bass.vst3"

# The factory presets go side by side where hosts also save the user's own presets for the
# instrument, and list them. A factory preset names the instrument in write-protected meta
# information; a file without that mark is the user's, and stays as it is. Earlier installs put the
# factory presets in one folder per category: those files go, and each folder once it is empty.
user_presets="$HOME/.vst3/presets/Qorvandel/Brulk Bass"
factory_mark='<Attr id="PlugInName" value="Brulk Bass" type="string" flags="writeProtected"/>'
is_factory_preset() { grep -qF "$factory_mark" "$1"; }

mkdir -p "$user_presets"
for patch in presets/*.xml; do
    name="$(basename "$patch" .xml)"
    category_folder="$user_presets/$(sed -n 's/.*<PARAMETERS[^>]* category="\([^"]*\)".*/\1/p' "$patch")"
    earlier="$category_folder/$name.vstpreset"
    if [ -f "$earlier" ] && is_factory_preset "$earlier"; then
        rm "$earlier"
        rmdir --ignore-fail-on-non-empty "$category_folder"
    fi

    preset="$user_presets/$name.vstpreset"
    if [ -e "$preset" ] && ! is_factory_preset "$preset"; then
        echo "Kept your own preset $preset: the factory preset '$name' was not installed over it"
    else
        cp "build/presets/$name.vstpreset" "$preset"
    fi
done
echo "Installed: $user_presets"

place "$artefacts/LV2/Brulk Bass.lv2" "$HOME/.lv2/Brulk Bass.lv2"
place "$artefacts/Standalone/Brulk Bass" "$HOME/.local/bin/brulk-bass"
place build/brulk-render "$HOME/.local/bin/brulk-render"
place packaging/brulk-bass.svg "$HOME/.local/share/icons/hicolor/scalable/apps/brulk-bass.svg"

# The menu entry starts the application by its full path: ~/.local/bin need not be on PATH.
mkdir -p "$applications"
sed "s|^Exec=.*|Exec=\"$HOME/.local/bin/brulk-bass\"|" packaging/brulk-bass.desktop > "$applications/brulk-bass.desktop"
echo "Installed: $applications/brulk-bass.desktop"

renders="build/renders"
mkdir -p "$renders"
build/brulk-render examples/bassline.mid -o "$renders/bassline.wav" --plot "$renders/bassline.png" --quiet
echo "Rendered examples/bassline.mid: $PWD/$renders/bassline.wav (to listen to) and $PWD/$renders/bassline.png (to look at)"
