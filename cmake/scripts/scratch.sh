#!/bin/bash
# scratch.sh COMMAND...: runs COMMAND with HALLO_SCRATCH a new folder of its
# own under /tmp, which goes however COMMAND ends: done, failed or
# interrupted (Ctrl-C, a kill). Packing, the source release and SHA256SUMS
# run so, as signing puts copies of keys and certificates there, and the
# packages it has not signed yet. Its path is short whatever the checkout's,
# as gpg-agent's socket and rpm's scripts need (HALLO_SCRATCH_ROOT, where
# set, is used instead of /tmp).
set -eu
HALLO_SCRATCH=$(mktemp -d "${HALLO_SCRATCH_ROOT:-/tmp}/hallo-scratch.XXXXXXXX")
export HALLO_SCRATCH
trap 'rm -rf "$HALLO_SCRATCH"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
"$@"
