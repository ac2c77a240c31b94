#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "every other Debian release, as a builder"
await "${builders[@]}"
