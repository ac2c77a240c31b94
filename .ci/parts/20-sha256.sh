#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "every package, by its own SHA-256 file and by SHA256SUMS"
(cd build/packages && sha256sum --check ./*.sha256 && sha256sum --check --strict SHA256SUMS)
