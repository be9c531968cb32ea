#!/usr/bin/env bash
# Plays the standard phrase (examples/phrase.mid) through every factory preset and draws them all
# as one picture, docs/presets.png: a small waveform and spectrogram per preset, in the order
# brulk-render lists them. Prints the README's table of the presets with the loudness and the
# true peak each one measures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dependencies.sh imagemagick
scripts/configure.sh
cmake --build build --target brulk-render --parallel 2

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

echo "| Category | Preset | Description | Loudness | True peak |"
echo "|---|---|---|---|---|"

tiles=()

# The list's columns are set apart by two spaces or more; names and descriptions hold single ones.
while IFS=$'\t' read -r category name description; do
    tile="$scratch/tile-${#tiles[@]}.png"
    measured="$(build/brulk-render examples/phrase.mid -o "$scratch/render.wav" --preset "$name" \
                    --plot "$scratch/plot.png" --loudness --quiet)"
    loudness="$(sed -n 's/.*Loudness: \(.*\) LUFS integrated.*/\1/p' <<< "$measured")"
    peak="$(sed -n 's/.*true peak \(.*\) dBTP.*/\1/p' <<< "$measured")"

    echo "| $category | $name | $description | $loudness LUFS | $peak dBTP |"
    convert "$scratch/plot.png" -resize 400x240 "$tile"
    tiles+=(-label "$name ($category)" "$tile")
done < <(build/brulk-render --list-presets | sed -E 's/ {2,}/\t/g')

montage "${tiles[@]}" -tile 4x -geometry +6+6 -background '#0e0f0d' -fill '#e07830' \
    -font DejaVu-Sans -pointsize 15 "$scratch/presets.png"
# A palette keeps the picture small enough for the repository.
convert "$scratch/presets.png" +dither -colors 256 PNG8:docs/presets.png
echo
echo "Drew docs/presets.png"
