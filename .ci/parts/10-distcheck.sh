#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "the source tarball, without git: the distcheck"
# The distcheck, with a git in front of the real one that fails if it is
# run, and no SOURCE_DATE_EPOCH: the source tarball, unpacked read-only
# under build/distcheck/ (as root, whom modes do not stop, the distcheck
# still finds any file written outside its build/), runs every package
# workflow and the image, and packs the same bytes. The tarball leaves out
# git's and CI's own files.
if tar -tzf "build/packages/hallo-$version.tar.gz" | grep -E "^hallo-${version//./\\.}/\\.(git|ci)(/|\$)" >&2; then
    echo "the source tarball has those" >&2
    exit 1
fi
mkdir "$scratch/no-git"
printf '#!/bin/sh\necho "git was run: $*" >&2\nexit 1\n' >"$scratch/no-git/git"
chmod 755 "$scratch/no-git/git"
(
    unset SOURCE_DATE_EPOCH
    export PATH=$scratch/no-git:$PATH
    run_workflows distcheck
)
grep '^-- distcheck: ' build/logs/distcheck.log
