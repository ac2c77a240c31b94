#!/bin/bash
# fails.sh WHAT COMMAND...: COMMAND, a check given a fixture that has the
# fault it looks for, must fail, and say WHAT: a check that passes there is
# blind to that fault.
set -eu
what=$1
shift
if out=$("$@" 2>&1); then
    printf '%s\n' "$out"
    echo "the check passed, though its fixture has the fault"
    exit 1
fi
printf '%s\n' "$out"
# As written, or as CMake wraps a message: its lines joined, each one's
# indent as one space.
if ! grep -qF -- "$what" <<<"$out" && ! tr -s ' \n' ' ' <<<"$out" | grep -qF -- "$what"; then
    echo "the check failed, but did not say '$what'"
    exit 1
fi
