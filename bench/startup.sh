#!/bin/bash
# startup.sh HALLO REFERENCE HALLO_STATIC REFERENCE_STATIC NODE COMMAND:
# what a run of the program costs, from its start to its exit, in
# instructions as callgrind counts them: the dynamic and the static program
# each against the C reference built the same way, and the WebAssembly module
# as a user runs it (COMMAND, the wasi build's hallo-wasi.cjs, beside its
# hallo.wasm) against Node that starts and does nothing (node -e 0) and
# against the native program. A native program's count is the same on every
# run, whatever else the machine does, and one run says it. Node's is not:
# V8 draws its hash seed at random on each start, and the count moves by
# some 8% with it, so each Node figure is the median of RUNS runs, with the
# least and the most. Every run has an empty environment, as its size moves
# the count. A COMMAND that is not there is left out, and said so.
set -eu
hallo=$1 reference=$2 hallo_static=$3 reference_static=$4 node=$5 command=$6
runs=21

instructions() {
    env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null </dev/null |
        sed -n 's/.*Collected : //p'
}
# node_instructions ARG...: "MEDIAN LEAST MOST" of RUNS runs of Node with
# ARGs, as many at once as there are processors (each count is the run's own).
node_instructions() {
    export -f instructions
    seq "$runs" | xargs -P "$(nproc)" -I{} bash -c 'instructions "$@"' bench "$node" "$@" |
        sort -n | awk '{ n[NR] = $1 } END { print n[(NR + 1) / 2], n[1], n[NR] }'
}
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
row() {
    printf '%-34s %15s   %s\n' "$1" "$2" "$3"
}
spread() {
    awk -v m="$1" -v lo="$2" -v hi="$3" 'BEGIN { printf "%d to %d (%+.1f%% to %+.1f%%)", lo, hi, 100 * (lo - m) / m, 100 * (hi - m) / m }'
}

hallo_count=$(instructions "$hallo")
reference_count=$(instructions "$reference")
static_count=$(instructions "$hallo_static")
reference_static_count=$(instructions "$reference_static")
printf '%-34s %15s   %s\n' "from start to exit" "instructions" "against"
row "hallo (dynamic)" "$hallo_count" "$(ratio "$hallo_count" "$reference_count") × the C reference, $reference_count"
row "hallo-static" "$static_count" "$(ratio "$static_count" "$reference_static_count") × the C reference, static, $reference_static_count"
if [ -f "$command" ]; then
    read -r node_count node_least node_most < <(node_instructions -e 0)
    read -r module_count module_least module_most < <(node_instructions "$command")
    own=$((module_count - node_count))
    echo "Node's counts: the median of $runs runs each, as V8 seeds itself at random on every start"
    row "node -e 0" "$node_count" "runs from $(spread "$node_count" "$node_least" "$node_most")"
    row "hallo-wasi.cjs, hallo.wasm" "$module_count" "$(ratio "$module_count" "$node_count") × node -e 0; runs from $(spread "$module_count" "$module_least" "$module_most")"
    row "  of it, the runner and module's" "$own" "$(ratio "$own" "$hallo_count") × hallo (dynamic)"
else
    echo "(no $command: cmake --workflow --preset wasi makes it)"
fi
