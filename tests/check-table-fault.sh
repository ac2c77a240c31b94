#!/bin/bash
# check-table-fault.sh COPY EDIT DATA WHAT CHECKER CHECK HALLO: a copy of
# the checker CHECKER in COPY/bin, beside a copy of its table CHECK/cases.txt
# in COPY/DATA that the sed script EDIT changed, checks HALLO: it stops with
# status 2, naming the table, the first line that the edit changed or added,
# and WHAT.
set -eu
copy=$1 edit=$2 data=$3 what=$4 checker=$5 table=$6/cases.txt hallo=$7
rm -rf "$copy"
mkdir -p "$copy/bin" "$copy/$data"
cp "$checker" "$copy/bin/"
cp "$table" "$copy/$data/"
sed -i "$edit" "$copy/$data/cases.txt"
# The first line of the copy that the edit changed or added.
line=$(diff "$table" "$copy/$data/cases.txt" | sed -n '1s/^[0-9,]*[ac]\([0-9]*\).*/\1/p')
[ -n "$line" ] || { echo "the edit changed nothing" && exit 1; }
status=0
out=$("$copy/bin/hallo-check" -- "$hallo" 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" = 2 ] || { echo "status $status, not 2" && exit 1; }
grep -qF "cases.txt:$line: $what" <<<"$out" || { echo "it does not say 'cases.txt:$line: $what'" && exit 1; }
