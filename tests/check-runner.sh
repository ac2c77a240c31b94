#!/bin/bash
# check-runner.sh STATUS WHAT COMMAND...: the WebAssembly runner, started by
# COMMAND, fails on its own account: it exits with STATUS, one that no run of
# hallo gives (not 0, 1 or 141), writes nothing to standard output, and says
# on standard error what went wrong, which holds WHAT.
set -eu
status=$1 what=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/expect.sh"

got=0
"$@" >"$work/stdout" 2>"$work/stderr" </dev/null || got=$?
cat "$work/stderr"
expect "exit status" "$status" "$got"
expect "standard output" "" "$(od -An -c "$work/stdout")"
grep -qF -- "$what" "$work/stderr" || { echo "standard error does not say '$what'" && exit 1; }
