#!/bin/bash
# sysroot.sh fault COPY SYSROOT FAULT COMMAND...: makes COPY a copy of the
# sysroot SYSROOT, runs the shell command FAULT in it, then COMMAND (the
# sysroot check of COPY).
# sysroot.sh lock-link DIR FETCH...: the fetch FETCH..., given a cache in
# DIR whose lock is a link to another file, refuses it, and leaves that file
# as it was.
# sysroot.sh umask DIR CMAKE FETCH GNU_TYPE DEB...: the fetch script FETCH
# of GNU_TYPE's sysroot, run by CMAKE under umask 000 into a cache in DIR
# that holds the pinned packages DEB... already (so nothing is fetched),
# makes nothing that others may write.
set -eu
what=$1 dir=$2
shift 2
case $what in
    fault)
        sysroot=$1 fault=$2
        shift 2
        rm -rf "$dir"
        mkdir -p "$dir"
        cp -a "$sysroot/." "$dir"
        (cd "$dir" && eval "$fault")
        exec "$@"
        ;;
    lock-link)
        rm -rf "$dir"
        mkdir -p "$dir/cache"
        echo kept >"$dir/file"
        ln -s "$dir/file" "$dir/cache/.lock"
        if out=$(HALLO_SYSROOTS="$dir/cache" "$@" 2>&1); then
            echo "$out" && echo "the fetch took the lock" && exit 1
        fi
        echo "$out"
        tr -s ' \n' ' ' <<<"$out" | grep -qF "is not a plain file"
        [ "$(cat "$dir/file")" = kept ] || { echo "the lock's file is changed" && exit 1; }
        ;;
    umask)
        cmake=$1 fetch=$2 gnu_type=$3
        shift 3
        rm -rf "$dir"
        (umask 022 && mkdir -p "$dir/apt/debs" && cp "$@" "$dir/apt/debs/")
        (umask 000 && HALLO_SYSROOTS="$dir" "$cmake" -P "$fetch" -- "$gnu_type")
        writable=$(find "$dir" ! -type l -perm /022)
        echo "$writable"
        [ -z "$writable" ]
        ;;
    *)
        echo "sysroot.sh: no such check: $what" >&2
        exit 2
        ;;
esac
