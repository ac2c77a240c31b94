#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "a git checkout on a machine without git"
# git hidden from the whole machine for the while, in a mount namespace of
# its own: the checkout builds and tests as the tarball does, recording that
# it cannot tell its commit, and SHA256SUMS names git's package.
clone "$scratch/checkout-without-git"
unshare --mount .ci/without-git "$(mktemp -d -p "$scratch")" "$scratch/checkout-without-git"
