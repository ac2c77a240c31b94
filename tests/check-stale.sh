#!/bin/bash
# check-stale.sh TOP COPY FILE EDIT MACHINES...: copies into COPY every file
# of TOP that MACHINES... (cmake -P cmake/scripts/machines.cmake --) writes,
# changes FILE of the copy by the sed script EDIT, and runs MACHINES...'s
# check on the copy, which must then fail, naming FILE.
set -eu
top=$1 copy=$2 file=$3 edit=$4
shift 4
rm -rf "$copy"
while IFS= read -r name; do
    mkdir -p "$(dirname "$copy/$name")"
    cp "$top/$name" "$copy/$name"
done < <("$@" files)
sed -i "$edit" "$copy/$file"
if cmp -s "$top/$file" "$copy/$file"; then
    echo "the edit changed nothing in $file"
    exit 1
fi
"$@" check "$copy"
