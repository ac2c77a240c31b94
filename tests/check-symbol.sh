#!/bin/bash
# check-symbol.sh NM TYPE OBJECT: OBJECT lists foo(int) with nm's TYPE letter
# (U: left for the linker to find elsewhere; T: defined here).
set -eu
nm=$1 type=$2 object=$3

found=$("$nm" -C "$object" | awk '$NF == "foo(int)" { print $(NF - 1) }')
if [ "$found" != "$type" ]; then
    echo "$object: foo(int) is '${found:-absent}', expected '$type'; its symbols:"
    "$nm" -C "$object"
    exit 1
fi
