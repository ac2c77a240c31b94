#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "a git checkout on a machine without git"
# git hidden from the whole machine for the while, in a mount namespace of
# its own: the checkout builds and tests as the tarball does, recording that
# it cannot tell its commit, and SHA256SUMS names git's package.
clone "$scratch/checkout-without-git"
unshare --mount bash -c 'set -eu
    mount -t tmpfs tmpfs "$1" && mkdir "$1/upper" "$1/work" && mknod "$1/upper/git" c 0 0
    mount -t overlay overlay -o "lowerdir=/usr/bin,upperdir=$1/upper,workdir=$1/work" /usr/bin
    ! command -v git >/dev/null
    cd "$2" && source .ci/workflows.sh && run_workflows test
    state=$(cat build/test/source-state)
    [ "$state" = "a checkout whose commit is unknown without git" ] || { echo "recorded: $state" >&2 && exit 1; }
    if cmake --workflow --preset checksums >build/logs/checksums.log 2>&1 ||
        ! grep -q "SHA256SUMS needs git: apt-get install git" build/logs/checksums.log; then
        cat build/logs/checksums.log >&2 && exit 1
    fi
    echo "without git: the test workflow passed, recorded \"$state\", and SHA256SUMS named git"
    ' _ "$(mktemp -d -p "$scratch")" "$scratch/checkout-without-git"
