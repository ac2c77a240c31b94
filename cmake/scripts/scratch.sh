#!/bin/bash
# scratch.sh COMMAND...: runs COMMAND with HALLO_SCRATCH a new folder of its
# own under the temporary folder, which goes however COMMAND ends: done,
# failed or interrupted (Ctrl-C, a kill). Packing, the source release and
# SHA256SUMS run so, as signing puts copies of keys and certificates there,
# and the packages it has not signed yet.
set -eu
HALLO_SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/hallo-scratch.XXXXXXXX")
export HALLO_SCRATCH
trap 'rm -rf "$HALLO_SCRATCH"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
"$@"
