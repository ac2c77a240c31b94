#!/bin/bash
# check-runner.sh LIMIT STATUS WHAT COMMAND...: the WebAssembly runner,
# started by COMMAND, fails on its own account: it exits with STATUS, one
# that no run of hallo gives (not 0, 1 or 141), writes nothing to standard
# output, and says on standard error, in one line, what went wrong, which
# holds WHAT. It does so at once: what it refuses, it refuses before it waits
# on or reads anything, and a run still going after LIMIT seconds (the
# program's own time limit) is a failure, not a hang.
set -eu
time_limit=$1 status=$2 what=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/expect.sh"

got=0
timeout "$time_limit" "$@" >"$work/stdout" 2>"$work/stderr" </dev/null || got=$?
cat "$work/stderr"
[ "$got" != 124 ] || echo "(the runner was still running after ${time_limit}s)"
expect "exit status" "$status" "$got"
expect "standard output" "" "$(od -An -c "$work/stdout")"
expect "lines on standard error" 1 "$(wc -l <"$work/stderr")"
grep -qF -- "$what" "$work/stderr" || { echo "standard error does not say '$what'" && exit 1; }
