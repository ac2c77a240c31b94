#!/bin/bash
# startup.sh HALLO REFERENCE HALLO_STATIC REFERENCE_STATIC NODE RUNNER MODULE:
# what a run of the program costs, from its start to its exit, in
# instructions as callgrind counts them (the same count on every run, whatever
# else the machine does): the dynamic and the static program each against
# the C reference built the same way, and the WebAssembly module under Node
# against Node that starts and does nothing (node -e 0) and against the
# native program. Every run has an empty environment, as its size moves the
# count. A MODULE that is not there is left out, and said so.
set -eu
hallo=$1 reference=$2 hallo_static=$3 reference_static=$4 node=$5 runner=$6 module=$7

instructions() {
    env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null </dev/null |
        sed -n 's/.*Collected : //p'
}
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
row() {
    printf '%-34s %15s   %s\n' "$1" "$2" "$3"
}

hallo_count=$(instructions "$hallo")
reference_count=$(instructions "$reference")
static_count=$(instructions "$hallo_static")
reference_static_count=$(instructions "$reference_static")
printf '%-34s %15s   %s\n' "from start to exit" "instructions" "against"
row "hallo (dynamic)" "$hallo_count" "$(ratio "$hallo_count" "$reference_count") × the C reference, $reference_count"
row "hallo-static" "$static_count" "$(ratio "$static_count" "$reference_static_count") × the C reference, static, $reference_static_count"
if [ -f "$module" ]; then
    node_count=$(instructions "$node" -e 0)
    module_count=$(instructions "$node" "$runner" "$module")
    own=$((module_count - node_count))
    row "node -e 0" "$node_count" ""
    row "hallo.wasm under the runner" "$module_count" "$(ratio "$module_count" "$node_count") × node -e 0"
    row "  of it, the runner and module's" "$own" "$(ratio "$own" "$hallo_count") × hallo (dynamic)"
else
    echo "(no $module: cmake --workflow --preset wasi makes it)"
fi
