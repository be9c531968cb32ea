#!/usr/bin/env bash
# Runs scripts/install.sh with a scratch home folder and checks that every format, the renderer and
# the menu entry land where the README says, and that the Linux tools find what was installed.
set -euo pipefail
cd "$(dirname "$0")/../.."

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

# What an earlier install left: the factory presets in one folder per category. Beside them, presets
# the user saved from hosts, in a category's folder and at the top.
presets="$home/.vst3/presets/Qorvandel/Brulk Bass"
scripts/configure.sh > /dev/null
cmake --build build --target BrulkBass_VST3_Presets --parallel 2 > /dev/null
category_of() { sed -n 's/.*<PARAMETERS[^>]* category="\([^"]*\)".*/\1/p' "$1"; }
for patch in presets/*.xml; do
    mkdir -p "$presets/$(category_of "$patch")"
    cp "build/presets/$(basename "$patch" .xml).vstpreset" "$presets/$(category_of "$patch")/"
done
echo "mine" > "$presets/Grit/Mine.vstpreset"
echo "mine too" > "$presets/Mine Too.vstpreset"
echo "my wobble" > "$presets/Wobble.vstpreset"

HOME="$home" scripts/install.sh > "$home/install.log"

for item in \
    ".vst3/Brulk Bass.vst3" \
    ".vst3/presets/Qorvandel/Brulk Bass" \
    ".lv2/Brulk Bass.lv2" \
    ".local/bin/brulk-bass" \
    ".local/bin/brulk-render" \
    ".local/share/applications/brulk-bass.desktop" \
    ".local/share/icons/hicolor/scalable/apps/brulk-bass.svg" \
    ".local/lib/python3.$(/usr/bin/python3 -c 'import sys; print(sys.version_info.minor)')/site-packages/brulk"; do
    [ -e "$home/$item" ] || fail "$item was not installed"
    grep -qxF "Installed: $home/$item" "$home/install.log" || fail "the install script did not say where $item went"
done

for inside in ".vst3/Brulk Bass.vst3/Contents/x86_64-linux/Brulk Bass.so" ".lv2/Brulk Bass.lv2/libBrulk Bass.so"; do
    [ -f "$home/$inside" ] || fail "$inside is missing"
done

# Every factory preset at the top of the folder, none left in the earlier category folders, which
# are gone unless the user's own presets are in them; the user's presets as they were. The editor's
# snapshots in the bundle.
for patch in presets/*.xml; do
    name="$(basename "$patch" .xml)"
    [ -s "$presets/$name.vstpreset" ] || fail "the preset $name was not installed"
    [ ! -e "$presets/$(category_of "$patch")/$name.vstpreset" ] || fail "the earlier $(category_of "$patch")/$name was left behind"
done
[ "$(cat "$presets/Grit/Mine.vstpreset")" = "mine" ] && [ "$(cat "$presets/Mine Too.vstpreset")" = "mine too" ] \
    && [ "$(cat "$presets/Wobble.vstpreset")" = "my wobble" ] || fail "the user's own presets were not kept"
grep -qxF "Kept your own preset $presets/Wobble.vstpreset: the factory preset 'Wobble' was not installed over it" "$home/install.log" \
    || fail "the install script did not say that it kept the user's Wobble"
[ "$(find "$presets" -type f | wc -l)" -eq "$(( $(ls presets/*.xml | wc -l) + 2 ))" ] || fail "the preset folder holds other files"
[ "$(find "$presets" -mindepth 1 -type d)" = "$presets/Grit" ] || fail "the earlier category folders were not removed"
snapshots="$home/.vst3/Brulk Bass.vst3/Contents/Resources/Snapshots"
[ "$(find "$snapshots" -name '*_snapshot.png' -o -name '*_snapshot_2.0x.png' | wc -l)" -eq 2 ] || fail "the bundle has no snapshots"

[ -x "$home/.local/bin/brulk-bass" ] && [ -x "$home/.local/bin/brulk-render" ] || fail "the programs are not executable"
"$home/.local/bin/brulk-render" --help > /dev/null || fail "the installed brulk-render does not run"
# The application carries the factory presets in itself, and lists them without a display.
[ "$(HOME="$home" DISPLAY= "$home/.local/bin/brulk-bass" --list-presets | wc -l)" -eq "$(ls presets/*.xml | wc -l)" ] \
    || fail "the installed brulk-bass does not list every factory preset"

entry="$home/.local/share/applications/brulk-bass.desktop"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qxF "Exec=\"$home/.local/bin/brulk-bass\"" "$entry" || fail "the menu entry does not start the installed application"

uri="$(LV2_PATH="$home/.lv2" lv2ls)"
[ "$uri" = "https://qorvandel.invalid/plugins/brulk-bass" ] || fail "lv2ls lists '$uri'"
LV2_PATH="$home/.lv2" lv2info "$uri" > "$home/lv2info"
grep -q "Name: *Brulk Bass" "$home/lv2info" || fail "lv2info does not describe the plug-in"
for patch in presets/*.xml; do
    sed -n '/^\tPresets:/,/^$/p' "$home/lv2info" | grep -qxP "\t +\Q$(basename "$patch" .xml)\E" \
        || fail "lv2info lists no preset $(basename "$patch" .xml)"
done

# The manual pages, and how to put ~/.local/bin on the PATH, which this run's PATH lacks.
for page in brulk-bass brulk-render; do
    manual="$home/.local/share/man/man1/$page.1.gz"
    [ -s "$manual" ] || fail "the manual page of $page was not installed"
    grep -qxF "Installed: $manual" "$home/install.log" || fail "the install script did not say where the manual page of $page went"
done
grep -qxF '    export PATH="$HOME/.local/bin:$PATH"' "$home/install.log" || fail "the install script did not say how to put ~/.local/bin on the PATH"

# A new login shell of a Debian account finds the programs and their manual pages by name, and the
# README's renderer commands work there as written.
cp /etc/skel/.profile "$home/.profile"
work="$home/work"
mkdir -p "$work"
cp -R examples "$work/"
in_new_shell() { env -i HOME="$home" TERM=dumb bash -l -c "cd '$work' && $1"; }

in_new_shell 'man -w brulk-render && man -w brulk-bass' > /dev/null || fail "man does not find the manual pages in a new shell"
while IFS= read -r command; do
    in_new_shell "$command" > "$home/command.log" 2>&1 || { cat "$home/command.log"; fail "in a new shell: $command"; }
done <<'COMMANDS'
brulk-render examples/bassline.mid -o bassline.wav --plot bassline.png
brulk-render examples/glide.mid -o glide.flac --patch examples/squelch.xml
brulk-render examples/phrase.mid -o wobble.ogg --preset wobble --loudness
brulk-render examples/chords.mid -o chords.wav --set filter_cutoff=400 --set osc1_waveform=Square --set lfo_destination=Filter --save-patch mine.xml
brulk-render examples/chords.mid -o chords-mine.wav --patch mine.xml
brulk-render examples/bassline.mid -o - | wc -c
brulk-render --list-presets
COMMANDS
for made in bassline.wav bassline.png glide.flac wobble.ogg chords.wav mine.xml chords-mine.wav; do
    [ -s "$work/$made" ] || fail "the README's commands did not make $made"
done

# The module in a new login shell: the README's command, and the very samples brulk-render writes
# as 32-bit floats for the same notes.
in_new_shell 'python3 -c "import brulk; a = brulk.render(preset=\"Wobble\", notes=[(0, 0.5, 36)]); print(a.shape, a.dtype)"' \
    > "$home/python.log" 2>&1 || { cat "$home/python.log"; fail "python3 cannot import brulk in a new shell"; }
grep -qxF "(35434, 2) float32" "$home/python.log" || { cat "$home/python.log"; fail "brulk.render gave no stereo float32 array"; }
in_new_shell 'brulk-render --note 0,0.5,36 --preset Wobble --format 32f -o wobble-notes.wav -q && python3 -c "
import brulk, numpy
data = open(\"wobble-notes.wav\", \"rb\").read()
written = numpy.frombuffer(data[data.index(b\"data\") + 8:], \"<f4\").reshape(-1, 2)
assert numpy.array_equal(written, brulk.render(preset=\"Wobble\", notes=[(0, 0.5, 36)]))
"' > "$home/python.log" 2>&1 || { cat "$home/python.log"; fail "brulk.render does not give the samples brulk-render writes"; }

# The README's two uninstall commands, the instrument's and then your own things', leave nothing of
# the instrument behind, the settings file the standalone application keeps included.
mkdir -p "$home/.config" "$home/.local/share/Brulk Bass/Patches"
echo "settings" > "$home/.config/Brulk Bass.settings"
echo "<PARAMETERS/>" > "$home/.local/share/Brulk Bass/Patches/Mine.xml"
in_new_shell 'rm -rf ~/.vst3/"Brulk Bass.vst3" ~/.lv2/"Brulk Bass.lv2" ~/.local/bin/brulk-bass ~/.local/bin/brulk-render \
       ~/.local/share/applications/brulk-bass.desktop ~/.local/share/icons/hicolor/scalable/apps/brulk-bass.svg \
       ~/.local/share/man/man1/brulk-bass.1.gz ~/.local/share/man/man1/brulk-render.1.gz \
       "$(/usr/bin/python3 -m site --user-site)/brulk"
rm -rf ~/.vst3/presets/Qorvandel/"Brulk Bass" ~/.config/"Brulk Bass.settings"* ~/.local/share/"Brulk Bass"
rmdir --ignore-fail-on-non-empty ~/.vst3/presets/Qorvandel'
left="$(find "$home" -path "$work" -prune -o \( -iname '*brulk*' -o -iname 'Qorvandel' \) -print)"
[ -z "$left" ] || fail "the uninstall command left: $left"

echo "installed and found: $(grep -c '^Installed: ' "$home/install.log") items"
