#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "what a run costs, against the C reference"
# The README's bench command ran with every workflow; its table, from its log.
building_has 'cmake --workflow --preset bench'
sed -n '/^from start to exit/,/^  of it/p' build/logs/bench.log
grep -qE '^hallo \(dynamic\) +[0-9]+   1\.00 × the C reference' build/logs/bench.log ||
    { echo "the program costs more than the C reference" >&2 && exit 1; }
