# package_workflows and run_workflows, as the build's own distcheck runs
# them from the source tarball, which has no .ci.
source "$(dirname "${BASH_SOURCE[0]}")/../cmake/scripts/workflows.sh"
