#!/bin/bash
# wine.sh detached LOG COMMAND...: runs COMMAND (Wine's server, wineboot)
# with no standard input and its output appended to LOG, so that what it
# leaves in the background holds no stream that CTest waits for.
# wine.sh stop PREFIX WINESERVER...: stops the tests' server of the prefix
# PREFIX (WINESERVER... --kill), and removes the folder of its socket,
# which Wine keeps under TMPDIR, named for the prefix's device and inode,
# and never removes.
set -eu
what=$1
shift
case $what in
    detached)
        log=$1
        shift
        exec "$@" </dev/null >>"$log" 2>&1
        ;;
    stop)
        prefix=$1
        shift
        # The server quits by itself a minute after its last program, which a
        # slow run of tests that need no Wine outlasts: then --kill finds none,
        # and a second --kill must find none either.
        if ! "$@" --kill && "$@" --kill 2>/dev/null; then
            echo "wineserver --kill failed while its server ran" >&2
            exit 1
        fi
        read -r device inode < <(stat -c '%d %i' "$prefix")
        server=$(printf 'server-%x-%x' "$device" "$inode")
        for folder in "${TMPDIR:-/tmp}"/wine-*/"$server"; do
            [ -d "$folder" ] || continue
            rm -rf "$folder"
            rmdir "$(dirname "$folder")" 2>/dev/null || true
        done
        ;;
    *)
        echo "wine.sh: no such command: $what" >&2
        exit 2
        ;;
esac
