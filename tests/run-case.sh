#!/bin/bash
# Starts the program in one named environment and checks everything it gives
# back: standard output byte for byte, the exit status, and standard error,
# which must stay empty.
#
#   run-case.sh --list
#   run-case.sh CASE REPORT native|emulated PROGRAM [ARG...]
#
# REPORT holds the expected report. PROGRAM and its ARGs start the program
# (Wine or valgrind may come first). "emulated" skips the cases that need the
# program to run natively on this Unix host.
set -eu

# Standard output is a file unless the case says otherwise. `hallo` starts the
# program; `wrap=...` puts a command in front of it.
#   stdin-silent-pipe:  a pipe that stays open and never sends: a read waits forever.
#   terminal:           standard input and output a terminal, as at a prompt.
#   stdout-reader-gone: standard output a pipe whose reader has already gone;
#                       141 is 128 + SIGPIPE, whose default action ends the program.
#
# name                where   status  stdout    how the program is started
cases=$(cat <<'TABLE'
no-arguments          any     1       report    hallo
many-arguments        any     1       report    hallo one two three -x --help '/?' -- 'a b' '*'
empty-arguments       any     1       report    hallo '' '' ''
non-utf8-arguments    any     1       report    hallo $'\xff\xfe' $'caf\xe9' $'\xc3'
stdin-closed          any     1       report    hallo <&-
stdin-dev-null        any     1       report    hallo </dev/null
stdin-empty-pipe      any     1       report    : | hallo
stdin-silent-pipe     any     1       report    hallo 0<>"$fifo"
empty-environment     any     1       report    wrap='env -i' hallo
stdout-pipe           any     1       report    hallo | cat
stdout-closed         any     1       empty     hallo >&-
stdout-full-device    any     1       empty     hallo >/dev/full
terminal              native  1       terminal  wrap=in_terminal hallo
stdout-reader-gone    native  141     empty     wrap=reader_gone hallo
TABLE
)

if [ "${1-}" = --list ]; then
    printf '%s\n' "$cases" | awk '{ print $1 }'
    exit 0
fi

case_name=$1 report=$2 platform=$3
shift 3
program=("$@")
time_limit=30

row=$(printf '%s\n' "$cases" | awk -v name="$case_name" '$1 == name')
if [ -z "$row" ]; then
    echo "no such case: $case_name" >&2
    exit 2
fi
read -r _ where expected_status expected_stdout how <<<"$row"

if [ "$where" = native ] && [ "$platform" != native ]; then
    echo "skipped: '$case_name' needs the program to run natively (a Unix terminal or signal)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/stdout err=$work/stderr status_file=$work/status fifo=$work/fifo
mkfifo "$fifo"

hallo() {
    local status=0
    ${wrap-} timeout "$time_limit" "${program[@]}" "$@" 2>>"$err" || status=$?
    echo "$status" >"$status_file"
}

# script(1) gives the program a terminal of its own. Nothing is ever typed at
# it, and it never sees an end of input: a read there would wait forever.
in_terminal() {
    script --quiet --return --command "$(printf '%q ' "$@")" /dev/null 0<>"$fifo"
}

# The pipe is made here with exec: a redirection on a function call would leave
# the shell holding a saved copy of the read end.
reader_gone() {
    exec 3<>"$fifo" 4>"$fifo" 3<&-
    env --default-signal=PIPE "$@" >&4 4>&-
}

eval "$how" >"$out"

case $expected_stdout in
    report) expected=$report ;;
    empty) expected=/dev/null ;;
    # A terminal shows each newline as CR LF.
    terminal) expected=$work/expected && sed -z 's/\n/\r\n/g' "$report" >"$expected" ;;
esac

failed=0
if ! cmp -s "$expected" "$out"; then
    echo "standard output is not the $expected_stdout one"
    echo "expected:" && od -An -c "$expected"
    echo "got:" && od -An -c "$out"
    failed=1
fi
status=$(cat "$status_file")
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    [ "$status" != 124 ] || echo "(the program was still running after ${time_limit}s)"
    failed=1
fi
if [ -s "$err" ]; then
    echo "standard error is not empty:"
    cat "$err"
    failed=1
fi
exit "$failed"
