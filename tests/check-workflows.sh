#!/bin/bash
# check-workflows.sh FOLDER WORKFLOWS JOBS ROUNDS STATUS WHAT: run_workflows
# (cmake/scripts/workflows.sh), in FOLDER with HALLO_JOBS=JOBS, given the
# workflows WORKFLOWS (words; NAME*N stands for N more: NAME-1, NAME-2...), ends
# with STATUS and says WHAT, ROUNDS times over. It runs under "bash -c", as
# reprotest and a release manager run it, where bash sets ended jobs aside
# soonest. A cmake of the test's own stands in for CMake's: a workflow named
# ok-* passes after a moment, fail-* fails with a line in its log, killed-*
# kills the shell that runs it. Every round must also end within a minute
# and print less than a megabyte, run at most JOBS workflows and JOBS jobs
# at once, start each workflow once, run those that read what the others
# made (image, checksums) after them in the order given, and after a
# failure none of them.
set -eu
folder=$1 jobs=$3 rounds=$4 status=$5 what=$6
read -r -a words <<<"$2"
workflows=()
declare -A count=()
for word in "${words[@]}"; do
    if [[ $word =~ ^(.+)\*([0-9]+)$ ]]; then
        for ((i = 0; i < BASH_REMATCH[2]; i++)); do
            count[${BASH_REMATCH[1]}]=$((${count[${BASH_REMATCH[1]}]-0} + 1))
            workflows+=("${BASH_REMATCH[1]}-${count[${BASH_REMATCH[1]}]}")
        done
    else
        workflows+=("$word")
    fi
done
scripts=$(cd "$(dirname "$0")/../cmake/scripts" && pwd)
rm -rf "$folder"
mkdir -p "$folder/bin"
events=$folder/events
# Each line appended at once (O_APPEND), so that workflows that start and
# end together leave their lines whole.
cat >"$folder/bin/cmake" <<'EOF'
#!/bin/bash
set -eu
events=$(dirname "$0")/../events
[ "$1 $2" = "--workflow --preset" ]
echo "start $3 $CMAKE_BUILD_PARALLEL_LEVEL $HALLO_JOBS" >>"$events"
[[ $3 != killed-* ]] || kill -KILL "$PPID"
sleep "0.0$((RANDOM % 10))"
echo "end $3" >>"$events"
[[ $3 != fail-* ]] || { echo "$3: what its log says" && exit 3; }
EOF
chmod 755 "$folder/bin/cmake"

# fail WHY: this round failed, with what it printed and its workflows.
fail() {
    echo "round $round: $1; it printed:"
    head -c 4000 "$folder/out"
    echo "and its workflows:"
    cat "$events"
    exit 1
}
for ((round = 1; round <= rounds; round++)); do
    : >"$events"
    # What it prints, up to a cap: a run that loops may print without end,
    # and is then ended by the pipe.
    # shellcheck disable=SC2016 # the arguments of that bash
    (cd "$folder" && PATH="$folder/bin:$PATH" HALLO_JOBS=$jobs \
        timeout 60 bash -c 'source "$0/workflows.sh" && run_workflows "$@"' "$scripts" "${workflows[@]}" \
        2>&1 | head -c 1000000 >"$folder/out"
        exit "${PIPESTATUS[0]}") && got=0 || got=$?
    [ "$got" != 124 ] || fail "run_workflows did not end within a minute"
    [ "$(wc -c <"$folder/out")" -lt 1000000 ] || fail "run_workflows printed without end"
    [ "$got" = "$status" ] || fail "status $got, not $status"
    grep -qF -- "$what" "$folder/out" || fail "it did not say '$what'"
    # The workflows at once, and the jobs they were given, at their most.
    verdict=$(awk -v jobs="$jobs" '
        $1 == "start" { if (started[$2]++) { print "started " $2 " twice"; exit }
                        share[$2] = $3; running++; given += $3
                        if ($3 != $4) { print $2 " given " $3 " builds and " $4 " tests"; exit }
                        if (running > jobs || given > jobs) { print running " workflows and " given " jobs at once"; exit }
                        if ($2 ~ /^(image|checksums)$/ && running > 1) { print $2 " beside another"; exit } }
        $1 == "end"   { running--; given -= share[$2] }' "$events")
    [ -z "$verdict" ] || fail "$verdict"
    last=$(grep -oE '^start (image|checksums)' "$events" | cut -d' ' -f2 | paste -sd' ' || true)
    if [ "$status" = 0 ]; then
        expected=$(printf '%s\n' "${workflows[@]}" | grep -xE 'image|checksums' | paste -sd' ' || true)
        [ "$last" = "$expected" ] || fail "the last workflows ran as '$last', not '$expected'"
        [ "$(grep -c '^start ' "$events")" = "${#workflows[@]}" ] || fail "not every workflow ran"
    else
        [ -z "$last" ] || fail "'$last' ran after a failure"
    fi
done
echo "$rounds rounds: status $status, and '$what'"
