#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "every other Debian release, as a builder"
await "${builders[@]}"
# Each builder's buildah, given this machine's programs, makes this
# machine's image: the same bytes.
for builder in "${builders[@]}"; do
    .ci/builder --image "$scratch/$builder" build
    cmp "$scratch/$builder/src/hallo/build/machine-image/packages/hallo-$version-oci.tar" \
        "build/packages/hallo-$version-oci.tar"
    echo "${builder#builder-}: this machine's image, the same bytes"
done
