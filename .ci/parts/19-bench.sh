#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "what a run costs, against the C reference and against Node's own start"
# The README's bench command ran with every workflow; its table, from its log.
building_has 'cmake --workflow --preset bench'
sed -n '/^from start to exit/,/^  of it/p' build/logs/bench.log
grep -qE '^hallo \(dynamic\) +[0-9]+   1\.00 × the C reference' build/logs/bench.log ||
    { echo "the program costs more than the C reference" >&2 && exit 1; }
# The WebAssembly command that users run costs at most 1.10 × Node's own
# start: the median of the seeds' paired ratios.
ratio=$(sed -n 's/^hallo-wasi (hallo.wasm) *[0-9]* *\([0-9.]*\) × node -e 0.*/\1/p' build/logs/bench.log)
[ -n "$ratio" ] || { echo "the bench gave no ratio of the WebAssembly command" >&2 && exit 1; }
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.10) }' ||
    { echo "the WebAssembly command costs $ratio × node -e 0, above 1.10" >&2 && exit 1; }
