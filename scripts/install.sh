#!/usr/bin/env bash
# Builds the instrument in Release and installs every format for the current user, where Linux
# hosts and desktops look for each, the factory presets where VST3 hosts list them and the manual
# pages where man finds them; then plays the example bassline through it into a WAV file and a
# picture. Installs the Python module brulk for the user's Python 3. Prints what went where, and how
# to put ~/.local/bin on the PATH if it is not there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dependencies.sh
scripts/configure.sh
cmake --build build --target BrulkBass_VST3 BrulkBass_VST3_Snapshots BrulkBass_VST3_Presets BrulkBass_LV2 \
    BrulkBass_LV2_Presets BrulkBass_Standalone brulk-render brulk_package_documents brulk_python --parallel 2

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

# man looks beside every bin folder on the PATH, so it finds these once ~/.local/bin is there.
for page in brulk-bass brulk-render; do
    place "build/packaging/$page.1.gz" "$HOME/.local/share/man/man1/$page.1.gz"
done

# The module is built for the system's Python 3, whose packages bring NumPy and Dask. Its user
# folder of modules is shared by every interpreter of that version, a pyenv one too, which then
# takes NumPy from the system's packages if it has none of its own.
system_python=/usr/bin/python3
place build/python/brulk "$("$system_python" -m site --user-site)/brulk"

# The menu entry starts the application by its full path: ~/.local/bin need not be on PATH.
mkdir -p "$applications"
sed "s|^Exec=.*|Exec=\"$HOME/.local/bin/brulk-bass\"|" packaging/brulk-bass.desktop > "$applications/brulk-bass.desktop"
echo "Installed: $applications/brulk-bass.desktop"

renders="build/renders"
mkdir -p "$renders"
build/brulk-render examples/bassline.mid -o "$renders/bassline.wav" --plot "$renders/bassline.png" --quiet
echo "Rendered examples/bassline.mid: $PWD/$renders/bassline.wav (to listen to) and $PWD/$renders/bassline.png (to look at)"

# The python3 a new login shell finds, which may be another interpreter than the system's.
if ! env -i HOME="$HOME" TERM=dumb bash -l -c 'python3 -c "import brulk"' > /dev/null 2>&1; then
    echo
    echo "Note: the python3 a new shell finds cannot import brulk: the module is built for"
    echo "$system_python ($("$system_python" --version)); run your scripts with $system_python."
fi

case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *)
        echo
        echo "Note: $HOME/.local/bin is not on your PATH, so the shell does not find brulk-render and"
        echo "brulk-bass by name, nor man their manual pages."

        if grep -qs '\.local/bin' "$HOME/.profile"; then
            echo "Your ~/.profile puts it there when you next log in. Until then, run this in a terminal:"
        else
            echo "Add this line to ~/.profile and log in again (or, for now, run it in a terminal):"
        fi

        echo '    export PATH="$HOME/.local/bin:$PATH"'
        ;;
esac
