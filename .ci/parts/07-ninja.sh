#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "Ninja and Ninja Multi-Config"
# The generators most contributors set, as they set them: the tests pass,
# and a multi-config build tests and packs the preset's configuration, into
# the same packages as Make's.
generators=(Ninja "Ninja Multi-Config")
with_generator() {
    cd "$scratch/$1"
    export CMAKE_GENERATOR=$1
    run_workflows test package
}
for generator in "${generators[@]}"; do
    clone "$scratch/$generator"
    beside "$generator" with_generator "$generator"
done
await "${generators[@]}"
for generator in "${generators[@]}"; do
    same_packages "$scratch/$generator"
done
