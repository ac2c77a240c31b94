#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "a file changed in a cached sysroot reaches no package"
# A copy of the cache, as pinned when configure checks it; then one byte of
# a start file changed before the build links: the link stops, naming the
# file, and no package is made.
clone "$scratch/changed-sysroot"
(
    cd "$scratch/changed-sysroot"
    export HALLO_SYSROOTS=$scratch/sysroots-copy
    mkdir "$HALLO_SYSROOTS"
    cp -a /var/cache/hallo/sysroots/x86_64-linux-gnu "$HALLO_SYSROOTS/"
    cmake --preset package >build-configure.log 2>&1 || { cat build-configure.log >&2 && exit 1; }
    printf x | dd of="$HALLO_SYSROOTS/x86_64-linux-gnu/usr/x86_64-linux-gnu/lib/Scrt1.o" \
        bs=1 seek=64 conv=notrunc status=none
    if cmake --build --preset package-pack >build.log 2>&1 ||
        ! tr -s ' \n' ' ' <build.log | grep -q 'usr/x86_64-linux-gnu/lib/Scrt1.o is changed'; then
        cat build.log >&2 && exit 1
    fi
    [ -z "$(ls build/packages 2>/dev/null)" ] || { echo "packages were made: $(ls build/packages)" >&2 && exit 1; }
    echo "the changed Scrt1.o stopped the link, named, and no package was made"
)
