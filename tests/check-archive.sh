#!/bin/bash
# check-archive.sh CHECK ARCHIVE CMAKE ARG...: one property of a release
# archive, a tar.gz or a zip, that cpack wrote. CMAKE reads both kinds
# (cmake -E tar). Every entry sits in one folder named like the archive.
#
#   contents LISTING    no entry is in the archive twice (a folder too), and
#                       each entry's mode, owner and path, in the archive's
#                       order, are as LISTING has them, where the folder is
#                       written hallo-VERSION-TARGET/
#   runs RUN...         the command RUN passes, run on the archive
#                       unpacked: each of its words that starts with @/ is a
#                       path in the archive's folder (@/bin/hallo)
set -eu
check=$1 archive=$2 cmake=$3
shift 3

name=$(basename "$archive")
top=${name%.tar.gz}
top=${top%.zip}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $check in
    contents)
        listing=$1
        # An entry given twice is unpacked twice, the second over the first.
        twice=$("$cmake" -E tar tf "$archive" | LC_ALL=C sort | uniq -d)
        if [ -n "$twice" ]; then
            printf 'the archive lists these more than once:\n%s\n' "$twice"
            exit 1
        fi
        # cmake -E tar's long listing: mode, links, owner, group, size, three
        # words of date, path.
        if ! diff -u <(sed "s|hallo-VERSION-TARGET/|$top/|" "$listing") \
            <("$cmake" -E tar tvf "$archive" | awk '{ print $1, $3 "/" $4, $NF }'); then
            echo "the archive's entries are not the expected ones"
            exit 1
        fi
        ;;
    runs)
        (cd "$work" && "$cmake" -E tar xf "$archive")
        run=()
        for word in "$@"; do
            case $word in
                @/*) run+=("$work/$top/${word#@/}") ;;
                *) run+=("$word") ;;
            esac
        done
        "${run[@]}"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
