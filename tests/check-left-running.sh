#!/bin/bash
# check-left-running.sh HALLO CHECKER... -- LAUNCHER: hallo-check, started
# by CHECKER..., checks LAUNCHER (fixtures/launchers/leaves-processes.sh),
# given this shell's PID and HALLO, which leaves processes running in the
# command's process group and in a session of its own: once the checker is
# done, none of them is left.
set -eu
hallo=$1
shift
"$@" "$$" "$hallo" >/dev/null
left=()
for process in /proc/[0-9]*; do
    [ "$(tr '\0' ' ' <"$process/cmdline" 2>/dev/null)" != "sleep 3600.$$ " ] || left+=("${process#/proc/}")
done
if [ "${#left[@]}" != 0 ]; then
    echo "left running: ${left[*]}"
    kill "${left[@]}"
    exit 1
fi
