#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "linux32, in a locale that is not UTF-8"
# Under a 32-bit personality the kernel says i686; the compiler still
# makes x86-64 code, and the packages say so.
clone "$scratch/linux32"
(cd "$scratch/linux32" && LANG=ja_JP.eucjp linux32 bash -c 'source .ci/workflows.sh && run_workflows package')
same_packages "$scratch/linux32"
