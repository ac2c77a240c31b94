#!/bin/bash
# read-only.sh DIR WRITABLE COMMAND...: runs COMMAND in DIR with no file or
# folder of DIR writable, but the folder DIR/WRITABLE and what is made in
# it; DIR is writable again however COMMAND ends (done, failed or
# interrupted), so that it can be removed. Modes do not stop root: as root,
# COMMAND could still write anywhere, and the caller checks the tree itself.
set -eu
dir=$1 writable=$2
shift 2
cd "$dir"
trap 'chmod -R u+w .' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
mkdir -p "$writable"
chmod -R a-w .
chmod -R u+w "$writable"
"$@"
