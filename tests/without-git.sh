#!/bin/bash
# without-git.sh DIR COMMAND...: runs COMMAND as on a machine without git,
# with PATH a folder of its own, DIR, that links every program on PATH but
# git.
set -eu
dir=$1
shift
rm -rf "$dir"
mkdir -p "$dir"
# The folders last to first, so that each link is to the first of its name.
IFS=: read -ra folders <<<"$PATH"
for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
    programs=("${folders[i]}"/*)
    [ ! -e "${programs[0]}" ] || ln -sf -t "$dir" "${programs[@]}"
done
rm -f "$dir/git"
PATH=$dir exec "$@"
