#!/bin/bash
# startup.sh HALLO REFERENCE HALLO_STATIC REFERENCE_STATIC NODE COMMAND:
# what a run of the program costs, from its start to its exit, in
# instructions as callgrind counts them: the dynamic and the static program
# each against the C reference built the same way, and the WebAssembly module
# as a user runs it (COMMAND, the wasi build's hallo-wasi.cjs beside its
# hallo.wasm, the files that the tar.gz and the npm package hold) against
# Node that starts and does nothing (node -e 0) and against the native
# program. A native program's count is the same on every run, whatever else
# the machine does, and one run says it. Node's is not: V8 draws its hash
# seed at random on each start, which moves a count by some 10%. Given a
# seed (--random-seed), a count repeats to within 0.05%, so Node's figures
# are paired: node -e 0 and COMMAND on the same seed, seeds 1 to RUNS, and
# the ratio is the median of the seeds' own ratios, with the least and the
# most. Every run has an empty environment, as its size moves the count. A
# COMMAND that is not there is left out, and said so.
set -eu
hallo=$1 reference=$2 hallo_static=$3 reference_static=$4 node=$5 command=$6
runs=21

instructions() {
    env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null </dev/null |
        sed -n 's/.*Collected : //p'
}
# seed_instructions SEED ARG...: "SEED NODE COMMAND", the counts of node -e 0
# and of Node with ARGs, both on the hash seed SEED.
seed_instructions() {
    local seed=$1
    shift
    echo "$seed" "$(instructions "$node" --random-seed="$seed" -e 0)" \
        "$(instructions "$node" --random-seed="$seed" "$@")"
}
# paired ARG...: "SEED NODE COMMAND DIFFERENCE RATIO" for each seed, as many
# seeds at once as there are processors (each count is the run's own).
paired() {
    export -f instructions seed_instructions
    export node
    seq "$runs" | xargs -P "$(nproc)" -I{} bash -c 'seed_instructions "$@"' bench {} "$@" |
        awk 'NF != 3 || $2 !~ /^[0-9]+$/ || $3 !~ /^[0-9]+$/ { print "seed " $1 ": no count" > "/dev/stderr"; bad = 1 }
            { printf "%s %s %s %d %.6f\n", $1, $2, $3, $3 - $2, $3 / $2 } END { exit bad }'
}
# median COLUMN: "MEDIAN LEAST MOST" of the column numbered COLUMN of the
# lines on standard input.
median() {
    awk -v column="$1" '{ print $column }' | sort -g | awk '{ n[NR] = $1 } END { print n[(NR + 1) / 2], n[1], n[NR] }'
}
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
per_seed_ratio() {
    awk -v m="$1" -v lo="$2" -v hi="$3" 'BEGIN { printf "%.3f × node -e 0, seeds from %.3f to %.3f", m, lo, hi }'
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
    pairs=$(paired "$command")
    read -r node_count node_least node_most < <(median 2 <<<"$pairs")
    read -r module_count _ _ < <(median 3 <<<"$pairs")
    read -r module_ratio ratio_least ratio_most < <(median 5 <<<"$pairs")
    read -r own _ _ < <(median 4 <<<"$pairs")
    echo "Node's counts: node -e 0 and the command on the same hash seed, --random-seed 1 to $runs; the medians"
    row "node -e 0" "$node_count" "seeds from $(spread "$node_count" "$node_least" "$node_most")"
    row "hallo-wasi (hallo.wasm)" "$module_count" "$(per_seed_ratio "$module_ratio" "$ratio_least" "$ratio_most")"
    row "  of it, the runner and module's" "$own" "$(ratio "$own" "$hallo_count") × hallo (dynamic)"
else
    echo "(no $command: cmake --workflow --preset wasi makes it)"
fi
