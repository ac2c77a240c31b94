#!/bin/bash
# check-verdicts.sh FAILING KNOWN CHECKER... -- COMMAND...: hallo-check,
# started by CHECKER... (with its options), checks COMMAND, and exactly the
# cases FAILING are not ok, exactly the cases KNOWN are reported as a known
# difference (TODO), and it exits 1 if any is not ok, else 0. Each list is
# names with commas between, "-" for none, "every" for every case the
# checker runs, or "every-but,NAME,..." for all but those.
set -eu
failing=$1 known=$2
shift 2
. "$(dirname "$0")/expect.sh"
split_command "$@"

# cases LIST: the names of LIST, a line each, in the checker's order.
all=$("${checker[@]}" --list)
cases() {
    case $1 in
        -) ;;
        every) printf '%s\n' "$all" ;;
        every-but,*) grep -vxF -f <(tr , '\n' <<<"${1#every-but,}") <<<"$all" ;;
        *) tr , '\n' <<<"$1" ;;
    esac
}

status=0
out=$("${checker[@]}" --tap -- "${command[@]}") || status=$?
printf '%s\n' "$out"
got_failing=$(sed -n 's/^not ok [0-9]* - \([^ ]*\)$/\1/p' <<<"$out")
got_known=$(sed -n 's/^\(not \)\{0,1\}ok [0-9]* - \([^ ]*\) # TODO .*$/\2/p' <<<"$out")
wrong=0
if [ "$got_failing" != "$(cases "$failing")" ]; then
    echo "=== the cases not ok:"
    diff <(cases "$failing") <(printf '%s\n' "$got_failing" | sed '/^$/d') | sed -n 's/^</expected: /p; s/^>/also:     /p'
    wrong=1
fi
if [ "$got_known" != "$(cases "$known")" ]; then
    echo "=== the cases reported as known differences:"
    diff <(cases "$known") <(printf '%s\n' "$got_known" | sed '/^$/d') | sed -n 's/^</expected: /p; s/^>/also:     /p'
    wrong=1
fi
expected_status=0
[ -z "$(cases "$failing")" ] || expected_status=1
if [ "$status" != "$expected_status" ]; then
    echo "=== hallo-check exited with $status, not $expected_status"
    wrong=1
fi
exit "$wrong"
