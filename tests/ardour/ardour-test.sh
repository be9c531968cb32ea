#!/usr/bin/env bash
# Brulk Bass in a real DAW: Ardour 7, headless (ardour7-lua, Dummy audio backend), seeing only the
# given bundles of the plug-in.
# - Every factory preset of both formats loads through Ardour's own preset call, each within the time
#   limit (a load that hangs fails the test, naming the preset), and the host then holds the preset
#   file's value of every parameter.
# - A session saved with both plug-ins on a preset opens again with every parameter as it was.
# - A MIDI region bounced through each plug-in in Ardour equals brulk-render's render of its notes.
#   ardour-test.sh VST3_BUNDLE LV2_BUNDLE VSTPRESET_FOLDER PRESET_FOLDER BRULK_RENDER
# VSTPRESET_FOLDER holds the .vstpreset files (Ardour 7 finds a VST3's presets in the user's preset
# folder, not in the bundle); PRESET_FOLDER the presets' source files (*.xml).
set -uo pipefail

[ $# -eq 5 ] || { echo "usage: $0 VST3_BUNDLE LV2_BUNDLE VSTPRESET_FOLDER PRESET_FOLDER BRULK_RENDER"; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
vst3="$(realpath "$1")"
lv2="$(realpath "$2")"
vstpresets="$(realpath "$3")"
presets="$(realpath "$4")"
renderer="$(realpath "$5")"
table="$here/../ParameterTable.h"
kept="Saw Bass"   # the session's preset: without LFO or noise, its sound depends on the notes alone
limit=60          # seconds for one run of Ardour, whose preset loads take well under one each

started=$SECONDS
command -v ardour7-lua > /dev/null || { echo "FAILED: no ardour7-lua (Debian's ardour package)"; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# A home of the test's own: Ardour's settings, its VST3 scan cache and the user's plug-in folders.
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
unset VST3_PATH   # a fresh Ardour configuration adds it to the VST3 folders
mkdir -p "$HOME/.vst3/presets/Qorvandel" "$HOME/.lv2" "$scratch/lv2"
ln -s "$vst3" "$HOME/.vst3/Brulk Bass.vst3"
ln -s "$vstpresets" "$HOME/.vst3/presets/Qorvandel/Brulk Bass"
ln -s "$lv2" "$HOME/.lv2/Brulk Bass.lv2"

# LV2: Ardour's lilv reads LV2_PATH. It holds ~/.lv2 and a folder of links to the bundles of lilv's
# default system folders, less any copy of this plug-in, so that other plug-ins stay as they are.
uri="$(tr -d '\r' < "$lv2/manifest.ttl" | awk '/^</ { subject = $1 } /a lv2:Plugin/ { gsub (/[<>]/, "", subject); print subject; exit }')"
[ -n "$uri" ] || fail "no plug-in URI in $lv2/manifest.ttl"
for bundle in /usr/lib/*/lv2/*.lv2 /usr/lib/lv2/*.lv2 /usr/local/lib/lv2/*.lv2; do
    [ -d "$bundle" ] && ! grep -qsF "<$uri>" "$bundle"/*.ttl || continue
    ln -s "$bundle" "$scratch/lv2/" 2> /dev/null || true   # the first of two equal names, as lilv takes it
done
export LV2_PATH="$HOME/.lv2:$scratch/lv2"

# VST3: Ardour 7 always looks in ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3, but ardour7-lua lists
# only the plug-ins its scan cache (in the test's home) holds: the scanner is run on the given bundle
# alone. Presets of the same name in the system's preset folders come after the user's.
ardour_libs="$(sed -n 's/^export ARDOUR_DLL_PATH=//p' "$(command -v ardour7-lua)")"
[ -x "$ardour_libs/ardour-vst3-scanner" ] || fail "no ardour-vst3-scanner beside ardour7-lua's libraries"
LD_LIBRARY_PATH="$ardour_libs" timeout -k 5 "$limit" "$ardour_libs/ardour-vst3-scanner" "$HOME/.vst3/Brulk Bass.vst3" \
    > "$scratch/scan.log" 2>&1 || { cat "$scratch/scan.log"; fail "Ardour's VST3 scanner did not take the bundle"; }

session="$scratch/session"

# run_ardour NAME MODE ARGUMENT: session.lua in ardour7-lua, its report in $scratch/NAME.report.
run_ardour() {
    local name="$1" mode="$2" argument="$3"
    local report="$scratch/$name.report"
    : > "$report"
    timeout -k 5 "$limit" ardour7-lua "$here/session.lua" "$mode" "$session" brulk "$report" "$argument" \
        > "$scratch/$name.log" 2>&1
    local status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        local last
        last="$(tail -n 1 "$report")"
        case "$last" in
            loading*) fail "Ardour hung loading the $(cut -f 2 <<< "$last") preset '$(cut -f 3 <<< "$last")' (killed after $limit s)" ;;
            *) tail -n 20 "$scratch/$name.log"; fail "Ardour hung in the $mode run after: ${last:-nothing} (killed after $limit s)" ;;
        esac
    fi
    if [ "$status" -ne 0 ] || [ "$(tail -n 1 "$report")" != "done" ]; then
        tail -n 20 "$scratch/$name.log"
        fail "the $mode run of Ardour failed (status $status)"
    fi
}

run_ardour presets presets "$kept"
vst3_taken="$(awk -F '\t' '$1 == "plugin" && $2 == "VST3" { print $3 }' "$scratch/presets.report")"
[[ "$vst3_taken" == "$HOME/.vst3/"* ]] || fail "Ardour took the VST3 from $vst3_taken, not from the given bundle"
python3 "$here/check.py" presets "$table" "$presets" "$session" "$scratch/presets.report" || fail "preset values in Ardour"

samples="$(python3 "$here/check.py" notes "$scratch/notes.mid")" || fail "cannot write the notes"
python3 "$here/check.py" region "$session/brulk.ardour" "$scratch/notes.mid" || fail "cannot add the MIDI region to the session"
run_ardour reopen reopen "$samples"
python3 "$here/check.py" reopen "$table" "$presets" "$session" "$scratch/presets.report" "$scratch/reopen.report" "$kept" \
    || fail "the reopened session"
python3 "$here/check.py" render "$session" "$scratch/reopen.report" "$renderer" "$scratch/notes.mid" "$kept" "$scratch" \
    || fail "the sound of the bounces"

echo "PASSED: Brulk Bass in Ardour, both formats ($((SECONDS - started)) s)"
