#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "another user, on tmpfs, at a long path with spaces, quotes and letters beyond ASCII, in Turkish"
# A user who is not root, with Debian's default PATH, in a checkout of its
# own on tmpfs (its folders list their entries in another order than
# ext4's), later, with another umask and time zone, in a locale whose
# letters sort and case otherwise, at a path of 150 characters that holds
# spaces, a quote and letters beyond ASCII: every workflow. (A double quote
# stops CMake's own check of the compiler, and a colon the Makefiles CMake
# writes, whatever the project does.)
long="$shm/a checkout's path with spaces and letters ü é ğ ı"
while [ "${#long}" -lt 150 ]; do long+="/deeper"; done
long=${long:0:150}
clone "$long"
chown -R "$user:" "$shm"/*
# shellcheck disable=SC2016 # expanded by the user's bash
runuser -u "$user" -- env -i HOME="/home/$user" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games \
    TZ=Asia/Tokyo LANG=tr_TR.UTF-8 LANGUAGE=tr bash -c 'umask 027 && cd "$1" && shift &&
        source .ci/workflows.sh && run_workflows "$@"' _ "$long" "${workflows[@]}"
same_packages "$long"
