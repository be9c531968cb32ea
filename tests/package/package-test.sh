#!/usr/bin/env bash
# Checks the Debian package in build/: Debian's lintian finds no error, it holds every file in its
# place, and what it unpacks works: its brulk-render renders the example bassline bit for bit as
# the build's does, its VST3 bundle passes the host test, and a host restores its LV2 presets.
#   package-test.sh HOST-TEST-PROGRAM
set -euo pipefail
cd "$(dirname "$0")/../.."

host_test="$1"
package="$(ls build/brulk-bass_*_amd64.deb)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

lintian_status=0
lintian --fail-on error "$package" > "$scratch/lintian" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$scratch/lintian" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

dpkg-deb -c "$package" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub (/^ +/, ""); print }' > "$scratch/files"
for path in \
    "./usr/lib/vst3/Brulk Bass.vst3/Contents/x86_64-linux/Brulk Bass.so" \
    "./usr/lib/lv2/Brulk Bass.lv2/manifest.ttl" \
    "./usr/lib/lv2/Brulk Bass.lv2/libBrulk Bass.so" \
    "./usr/bin/brulk-bass" \
    "./usr/bin/brulk-render" \
    "./usr/share/applications/brulk-bass.desktop" \
    "./usr/share/icons/hicolor/scalable/apps/brulk-bass.svg" \
    "./usr/share/man/man1/brulk-render.1.gz" \
    "./usr/share/man/man1/brulk-bass.1.gz" \
    "./usr/share/doc/brulk-bass/copyright" \
    "./usr/share/doc/brulk-bass/changelog.gz" \
    "./usr/lib/python3/dist-packages/brulk/__init__.py" \
    "./usr/lib/python3/dist-packages/brulk/dask.py" \
    "./usr/lib/vst3/Brulk Bass.vst3/Contents/Resources/Snapshots/ABCDEF019182FAEB516F72764272756C_snapshot.png"; do
    grep -qxF "$path" "$scratch/files" || fail "the package lacks $path"
done

# Every factory preset side by side in the VST3 preset folder, and in the LV2 bundle.
vst3_presets="./usr/share/vst3/presets/Qorvandel/Brulk Bass/"
for patch in presets/*.xml; do
    name="$(basename "$patch" .xml)"
    for path in "$vst3_presets$name.vstpreset" "./usr/lib/lv2/Brulk Bass.lv2/presets/$name.ttl"; do
        grep -qxF "$path" "$scratch/files" || fail "the package lacks $path"
    done
done
[ "$(grep -cF "$vst3_presets" "$scratch/files")" -eq "$(( $(ls presets/*.xml | wc -l) + 1 ))" ] \
    || fail "the VST3 preset folder holds more than the factory presets"

dpkg-deb -x "$package" "$scratch/root"
"$scratch/root/usr/bin/brulk-render" examples/bassline.mid -o "$scratch/packaged.wav" --quiet
build/brulk-render examples/bassline.mid -o "$scratch/built.wav" --quiet
cmp "$scratch/packaged.wav" "$scratch/built.wav" || fail "the packaged brulk-render renders other samples"

# The Python module, for the system's Python 3, with NumPy as a dependency and Dask recommended: it
# renders what the packaged brulk-render writes.
grep -qE '^\./usr/lib/python3/dist-packages/brulk/_brulk\.cpython-[0-9]+-[a-z0-9_-]+\.so$' "$scratch/files" || fail "the package lacks the compiled module"
dpkg-deb -f "$package" Depends | grep -q 'python3-numpy' || fail "the package does not depend on python3-numpy"
[ "$(dpkg-deb -f "$package" Recommends)" = "python3-distributed" ] || fail "the package does not recommend python3-distributed"
"$scratch/root/usr/bin/brulk-render" --note 0,0.5,36 --preset Wobble --format 32f -o "$scratch/notes.wav" --quiet
PYTHONPATH="$scratch/root/usr/lib/python3/dist-packages" /usr/bin/python3 -c "
import sys, brulk
assert brulk.__file__.startswith(sys.argv[2]), brulk.__file__
brulk.render_file(sys.argv[1], preset='Wobble', notes=[(0, 0.5, 36)], format='32f')
" "$scratch/module.wav" "$scratch/root" || fail "the packaged module does not render"
cmp "$scratch/notes.wav" "$scratch/module.wav" || fail "the packaged module renders other samples than brulk-render"

BRULK_VST3_BUNDLE="$scratch/root/usr/lib/vst3/Brulk Bass.vst3" HOME="$scratch" \
    "$host_test" --gtest_filter='LoadedPlugin.*:HostedEditor.*:Factory.*:Snapshots.*' --gtest_brief=1 || fail "the packaged VST3 fails the host test"
BRULK_LV2_BUNDLE="$scratch/root/usr/lib/lv2/Brulk Bass.lv2" HOME="$scratch" \
    build/tests/brulk_lv2_preset_tests --gtest_brief=1 || fail "the packaged LV2 bundle fails the preset test"

echo "package checked: $package ($(du -k "$package" | cut -f1) KiB)"
