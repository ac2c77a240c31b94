#!/bin/bash
# fails.sh [--status STATUS] WHAT COMMAND...: COMMAND, a check given a
# fixture that has the fault it looks for, must fail (with STATUS, where it
# is given), and say WHAT: a check that passes there is blind to that fault.
set -eu
wanted=""
if [ "$1" = --status ]; then
    wanted=$2
    shift 2
fi
what=$1
shift
status=0
out=$("$@" 2>&1) || status=$?
printf '%s\n' "$out"
if [ "$status" = 0 ]; then
    echo "the check passed, though its fixture has the fault"
    exit 1
fi
if [ -n "$wanted" ] && [ "$status" != "$wanted" ]; then
    echo "the check failed with status $status, not $wanted"
    exit 1
fi
# As written, or as CMake wraps a message: its lines joined, each one's
# indent as one space.
if ! grep -qF -- "$what" <<<"$out" && ! tr -s ' \n' ' ' <<<"$out" | grep -qF -- "$what"; then
    echo "the check failed, but did not say '$what'"
    exit 1
fi
