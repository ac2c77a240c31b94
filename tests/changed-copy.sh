#!/bin/bash
# changed-copy.sh GIT COPY TOP CMAKE STATE SOURCE_STATE: makes COPY a
# repository of its own of the commit of the checkout TOP (git would not
# clone a checkout that another user owns, whatever it is told), with one
# file changed after the commit, main.cpp, and records the copy's state
# into STATE, by CMAKE running the script SOURCE_STATE
# (cmake/source-state.cmake).
set -eu -o pipefail
git=$1 copy=$2 top=$3 cmake=$4 state=$5 source_state=$6
rm -rf "$copy"
mkdir -p "$copy"
"$git" -c "safe.directory=$top" -C "$top" archive HEAD | tar -x -C "$copy"
"$git" -C "$copy" init --quiet
"$git" -C "$copy" add --all
"$git" -C "$copy" -c user.name=tests -c user.email=tests@example.invalid commit --quiet -m commit
echo '// changed' >>"$copy/main.cpp"
"$cmake" -DSOURCE_DIR="$copy" -DGIT="$git" -DOUTPUT="$state" -P "$source_state"
