#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "what the static program costs"
# Its whole run, start to exit, in instructions (callgrind counts the same
# on every run).
refs=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null build/package/hallo-static 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p')
echo "hallo-static on x86-64: $refs instructions from start to exit"
[ "$refs" -le 3000 ] || { echo "more than 3000" >&2 && exit 1; }
