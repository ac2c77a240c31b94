#!/bin/bash
# check-manual.sh SOURCE INSTALLED DATE-COMMAND...: the installed manual
# page is the source's page but for its date, .Dd, which says the date that
# DATE-COMMAND prints (seconds since 1970) as mdoc writes one: the day the
# release was made, in English.
set -eu
source=$1 installed=$2
shift 2
date=$("$@")
want=".Dd $(LC_ALL=C date -u -d "@$date" '+%B %-d, %Y')"
got=$(head -n 1 "$installed")
if [ "$got" != "$want" ]; then
    echo "$installed is dated '$got', not '$want'"
    exit 1
fi
if ! diff -u <(tail -n +2 "$source") <(tail -n +2 "$installed"); then
    echo "$installed is not $source but for its date"
    exit 1
fi
