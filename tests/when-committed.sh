#!/bin/bash
# when-committed.sh STATE COMMAND...: runs COMMAND when the build was made
# from a commit with no changes, as its record STATE says
# (cmake/source-state.cmake); otherwise the test is skipped (77), as only a
# commit is signed or published.
set -eu
state=$1
shift
built=$(head -n 1 "$state")
if ! [[ $built =~ ^commit\ [0-9a-f]+$ ]]; then
    echo "skipped: this build is of $built; only a commit is signed or published"
    exit 77
fi
exec "$@"
