#!/usr/bin/env bash
# Measures brulk-render's real-time factor (seconds of audio per second of wall-clock time) for the
# whole process, start-up and file writing included, as the median of several runs, on the bassline
# example and on sixteen-voice chords.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${RUNS:-10}"

scripts/dependencies.sh hyperfine
scripts/configure.sh
cmake --build build --target brulk-render --parallel 2

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# measure NAME TOOL-ARGUMENTS...
measure() {
    local name="$1"
    shift
    local command=(build/brulk-render "$@" -o "$scratch/$name.wav")

    local audio_seconds
    audio_seconds="$("${command[@]}" | sed -n 's/.*: \([0-9.e+-]*\) s of audio,.*/\1/p')"

    hyperfine --shell=none --warmup 1 --runs "$runs" --style none \
        --export-csv "$scratch/$name.csv" "$(printf '%q ' "${command[@]}" --quiet)" > /dev/null

    # The CSV columns: command, mean, stddev, median, user, system, min, max.
    awk -F, -v name="$name" -v audio="$audio_seconds" -v runs="$runs" 'NR == 2 {
        printf "%-10s %6.2f s of audio, median %.3f s over %d runs (min %.3f, max %.3f): %.1f x real time\n",
               name, audio, $4, runs, $7, $8, audio / $4 }' "$scratch/$name.csv"
}

measure bassline examples/bassline.mid
measure chords16 examples/chords16.mid --set voice_count=16
