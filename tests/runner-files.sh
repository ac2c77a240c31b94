#!/bin/bash
# runner-files.sh FOLDER: what the runner is given in place of a module, made
# anew in FOLDER: a FIFO that no one writes to, a folder, and a sparse file
# one byte over the runner's bound (64 MiB).
set -eu
folder=$1

rm -rf "$folder"
mkdir -p "$folder/folder.wasm"
mkfifo "$folder/fifo.wasm"
truncate -s $((64 * 1024 * 1024 + 1)) "$folder/large.wasm"
