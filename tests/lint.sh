#!/bin/bash
# lint.sh SHELLCHECK DIR [GIT]: shellcheck, the program SHELLCHECK, has
# nothing to say of any shell script of the source tree DIR; else it shows
# each finding as "FILE:LINE:COLUMN: LEVEL: WHAT [SCxxxx]" (its gcc format),
# FILE relative to DIR, and fails. The scripts are found in the files that
# git (GIT, where given and DIR is a checkout's top) has or would add, else
# in every file of the tree but its build/ and .git/ (the source tarball, a
# checkout on a machine without git): those named *.sh and those whose first
# line runs bash or sh. The planted findings of tests/fixtures/lint/, which
# a test of this lints on their own, are left out.
set -eu
export LC_ALL=C
shellcheck=$1 dir=$2 git=${3-}
cd "$dir"
files=$(mktemp)
trap 'rm -f "$files"' EXIT
if [ -n "$git" ] && [ -x "$git" ] && [ -e .git ]; then
    "$git" -c "safe.directory=$(pwd -P)" ls-files -z --cached --others --exclude-standard >"$files"
else
    find . \( -path ./build -o -path ./.git \) -prune -o -type f -print0 | sed -z 's|^\./||' >"$files"
fi
scripts=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    case $file in
        tests/fixtures/lint/*) continue ;;
        *.sh) ;;
        *) head -n 1 "$file" | grep -qE '^#! */(usr/)?bin/(env +)?(ba)?sh( |$)' || continue ;;
    esac
    scripts+=("$file")
done < <(sort -z "$files")
[ "${#scripts[@]}" != 0 ] || { echo "no shell script found in $dir" && exit 1; }

# Every script is bash's, those that are sourced too; a source path is
# followed (.shellcheckrc: beside the script).
status=0
out=$("$shellcheck" --shell=bash --external-sources --format=gcc "${scripts[@]}" 2>&1) || status=$?
[ -z "$out" ] || printf '%s\n' "$out"
if [ "$status" != 0 ]; then
    findings=$(grep -cE '^[^:]+:[0-9]+:[0-9]+: ' <<<"$out" || true)
    echo "shellcheck: $findings findings in the ${#scripts[@]} shell scripts (status $status): fix each, or, where one is wrong, say why beside its line in a '# shellcheck disable=SCxxxx' directive"
    exit 1
fi
echo "shellcheck: nothing to say of the ${#scripts[@]} shell scripts"
