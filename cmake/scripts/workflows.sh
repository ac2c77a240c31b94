# package_workflows: prints the workflows that pack, a line each: one for
# each row of targets.txt (whose presets end with the build preset
# WORKFLOW-pack), in its order. Run at the top of a checkout or of the
# source tarball.
package_workflows() {
    cmake -P cmake/scripts/machines.cmake -- column workflow
}

# run_workflows WORKFLOW...: runs the workflows named in the current
# checkout, side by side, each with its log in build/logs/, except those
# that read what the others made: image, checksums, repository, bench and
# distcheck, after them, in the order given. A workflow that fails shows its log.
# .ci/run and a release manager (RELEASING.md) source this, by
# .ci/workflows.sh, and the distcheck from the source tarball; CI runs it as
# other users too.
#
# HALLO_JOBS (default: the machine's processors) bounds the work at any
# one time: at most that many workflows at once, and the jobs shared among
# them, so that no more than HALLO_JOBS builds and HALLO_JOBS tests run
# together. Each workflow gets its share as CMAKE_BUILD_PARALLEL_LEVEL, for
# its builds, and as HALLO_JOBS, which the test presets give ctest. A
# small machine so runs everything, slower.
run_workflows() {
    local workflow jobs side share pipe fd failed=() after=() queue=()
    local -A running=()
    jobs=${HALLO_JOBS:-$(nproc)}
    if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
        echo "HALLO_JOBS is '$jobs', not a number of jobs" >&2
        return 1
    fi
    mkdir -p build/logs
    for workflow in "$@"; do
        case $workflow in
            image | checksums | repository | bench | distcheck) after+=("$workflow") ;;
            *) queue+=("$workflow") ;;
        esac
    done
    side=$((${#queue[@]} < jobs ? ${#queue[@]} : jobs))
    share=$((side > 0 ? jobs / side : jobs))
    # Each workflow, as it ends, writes its shell's pid and its status to a
    # pipe that this shell holds open for both reading and writing, so that
    # no line is lost and no read sees its end. Bash's own record of ended
    # jobs is no base: "wait -n PID..." refuses, as no such job, one that
    # bash has already set aside, and would wait so for ever.
    pipe=$(mktemp -d)
    mkfifo "$pipe/ended"
    exec {fd}<>"$pipe/ended"
    rm -r "$pipe"
    for workflow in "${queue[@]}"; do
        while [ "${#running[@]}" -ge "$side" ]; do
            wait_for_workflow
        done
        {
            status=0
            CMAKE_BUILD_PARALLEL_LEVEL=$share HALLO_JOBS=$share \
                cmake --workflow --preset "$workflow" >"build/logs/$workflow.log" 2>&1 {fd}>&- ||
                status=$?
            echo "$BASHPID $status" >&"$fd"
            exit "$status"
        } &
        running[$!]=$workflow
    done
    while [ "${#running[@]}" -gt 0 ]; do
        wait_for_workflow
    done
    exec {fd}>&-
    if [ "${#failed[@]}" = 0 ]; then
        for workflow in "${after[@]}"; do
            CMAKE_BUILD_PARALLEL_LEVEL=$jobs HALLO_JOBS=$jobs \
                cmake --workflow --preset "$workflow" >"build/logs/$workflow.log" 2>&1 ||
                { failed+=("$workflow") && break; }
        done
    fi
    for workflow in "${failed[@]}"; do
        echo "=== the workflow $workflow failed in $PWD:"
        cat "build/logs/$workflow.log"
    done
    [ "${#failed[@]}" = 0 ] || return 1
    echo "$PWD: $# workflows passed"
}

# wait_for_workflow, in run_workflows: waits for one of its running
# workflows to end, and notes it among the failed where it failed. A
# workflow whose shell was killed before it could write its line ends by
# its exit status, which a look every 10 s finds.
wait_for_workflow() {
    local pid status
    while :; do
        if read -r -t 10 -u "$fd" pid status; then
            # The line of one found ended by that look already counted.
            [ -n "${running[$pid]+set}" ] || continue
            wait "$pid" 2>/dev/null || true
        else
            for pid in "${!running[@]}"; do
                ! kill -0 "$pid" 2>/dev/null || continue
                status=0
                wait "$pid" 2>/dev/null || status=$?
                break
            done
            [ -n "${status-}" ] || continue
        fi
        [ "$status" = 0 ] || failed+=("${running[$pid]}")
        unset "running[$pid]"
        return
    done
}
