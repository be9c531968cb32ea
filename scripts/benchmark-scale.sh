#!/usr/bin/env bash
# Measures rendering at scale, on 500 one-second renders (every factory preset, 25 keys each, a
# one-second note without a tail):
#   - the batch with -j 1 and -j 2, and 500 separate brulk-render processes writing the same files;
#     every batch output must equal its separate render (cmp), and the batch with its last line
#     made bad must report it and write the other 499;
#   - brulk.render against brulk-render's own render time on a 10-second render, and inside a Dask
#     worker against outside one;
#   - brulk.dask.render_many on a default LocalCluster of two workers, and two threads of one process,
#     against serial brulk.render
#     (40 10-second renders), and on the 500 one-second renders against the batch with -j 2, its
#     files compared with the separate renders' (bench/python_scale.py).
# Wall-clock times, the median of RUNS runs (default 3) where a run is short enough to repeat, with
# the fastest and slowest run.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${RUNS:-3}"
python=/usr/bin/python3

scripts/dependencies.sh
scripts/configure.sh
cmake --build build --target brulk-render brulk_python --parallel 2

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
render=build/brulk-render

presets="$("$python" -c 'import sys; sys.path.insert(0, "build/python"); import brulk; print("\n".join(p["name"] for p in brulk.presets()))')"
while IFS= read -r preset; do
    for key in $(seq 36 60); do
        printf '{"notes": [[0, 1, %d]], "preset": "%s", "tail": 0, "output": "%s-%d.wav"}\n' "$key" "$preset" "${preset// /-}" "$key"
    done
done <<< "$presets" > "$scratch/jobs.jsonl"
jobs="$(wc -l < "$scratch/jobs.jsonl")"

# seconds COMMAND...: the wall-clock seconds the command takes.
seconds() {
    local start end
    start="$(date +%s.%N)"
    "$@" > /dev/null
    end="$(date +%s.%N)"
    echo "$end - $start" | bc -l
}

# timed_runs COMMAND...: the seconds of each run, sorted.
timed_runs() {
    for _ in $(seq "$runs"); do seconds "$@"; done | sort -n
}

# median, spread: of the sorted seconds on the standard input.
median() { awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'; }
spread() { awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.2f-%.2f", low, high }'; }

batch() { rm -rf "$scratch/batch" && mkdir "$scratch/batch" && "$render" --batch "$scratch/jobs.jsonl" --out-dir "$scratch/batch" -q "$@"; }

separately() {
    rm -rf "$scratch/alone" && mkdir "$scratch/alone"
    while IFS= read -r preset; do
        for key in $(seq 36 60); do
            "$render" --note "0,1,$key" --preset "$preset" --tail 0 -q -o "$scratch/alone/${preset// /-}-$key.wav"
        done
    done <<< "$presets"
}

one_thread_runs="$(timed_runs batch -j 1)"
two_threads_runs="$(timed_runs batch -j 2)"
one_thread="$(median <<< "$one_thread_runs")"
two_threads="$(median <<< "$two_threads_runs")"
processes="$(seconds separately)"
echo "$jobs one-second renders as a batch, -j 1: $one_thread s ($(spread <<< "$one_thread_runs")); -j 2: $two_threads s ($(spread <<< "$two_threads_runs")): $(echo "$one_thread / $two_threads" | bc -l | xargs printf %.2f) x"
echo "$jobs separate brulk-render processes: $processes s (the batch with -j 2 is $(echo "$processes / $two_threads" | bc -l | xargs printf %.1f) x faster)"

for file in "$scratch"/alone/*.wav; do
    cmp "$file" "$scratch/batch/$(basename "$file")" || { echo "FAILED: the batch's $(basename "$file") differs from its render alone"; exit 1; }
done
echo "every batch output equals its render alone ($jobs compared with cmp)"

# The last job replaced by a bad one: 499 outputs.
sed -i '$ d' "$scratch/jobs.jsonl"
echo '{"notes": [[0, 1, 36]], "preset": "No Such Preset"}' >> "$scratch/jobs.jsonl"
if batch -j 2 2> "$scratch/errors"; then echo "FAILED: the batch with a bad line succeeded"; exit 1; fi
written="$(find "$scratch/batch" -name '*.wav' | wc -l)"
echo "with the last line bad: $(cat "$scratch/errors"); $written outputs, summary of $(wc -l < "$scratch/batch/summary.jsonl") lines"

# The Python module against the renderer's own time for the same render (start-up not counted).
ten_seconds=(--note 0,10,36 --preset Wobble --tail 0 --format 32f)
tool="$(for _ in $(seq 5); do "$render" "${ten_seconds[@]}" -o "$scratch/ten.wav" | sed -n 's/.*rendered in \([0-9.]*\) s.*/\1/p'; done | sort -n | sed -n 3p)"
RUNS="$runs" PYTHONPATH=build/python "$python" bench/python_scale.py "$tool" "$two_threads" "$scratch/alone"
