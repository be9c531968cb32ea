#!/usr/bin/env bash
# Runs one fuzzer: run-fuzzer.sh FINDINGS-FOLDER FUZZER [libFuzzer arguments...]
# Every crash, hang or out-of-memory input the run finds is saved in the findings folder, and if the
# run fails each one is also printed, in base64, so that the log alone is enough to reproduce it.
set -uo pipefail

findings="$1"
shift
mkdir -p "$findings"
started="$(mktemp)"
trap 'rm -f "$started"' EXIT

"$@" -artifact_prefix="$findings/"
status=$?

if [ "$status" -ne 0 ]; then
    find "$findings" -type f -newer "$started" | while read -r input; do
        echo "Finding saved as $input ($(wc -c < "$input" | tr -d ' ') bytes), base64:"
        base64 "$input" | head -c 200000
        echo
    done
fi

exit "$status"
