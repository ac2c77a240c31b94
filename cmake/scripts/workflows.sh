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
run_workflows() {
    local workflow failed=() after=()
    local -A pids=()
    mkdir -p build/logs
    for workflow in "$@"; do
        case $workflow in
            image | checksums | repository | bench | distcheck) after+=("$workflow") ;;
            *)
                cmake --workflow --preset "$workflow" >"build/logs/$workflow.log" 2>&1 &
                pids[$workflow]=$!
                ;;
        esac
    done
    for workflow in "${!pids[@]}"; do
        wait "${pids[$workflow]}" || failed+=("$workflow")
    done
    if [ "${#failed[@]}" = 0 ]; then
        for workflow in "${after[@]}"; do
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
