#!/bin/bash
# Starts the program in one named environment and checks everything it gives
# back: standard output byte for byte, the exit status, and standard error,
# which must stay empty.
#
#   run-case.sh --list
#   run-case.sh CASE REPORT linux|windows|wasi PROGRAM [ARG...]
#
# REPORT holds the expected report. PROGRAM and its ARGs start the program
# (Wine or valgrind may come first). The platform picks the column of expected
# exit statuses; a case with none there is skipped.
set -eu

# Standard output is a file unless the case says otherwise. `hallo` starts the
# program; `wrap=...` puts a command in front of it.
#   stdin-silent-pipe:  a pipe that stays open and never sends: a read waits forever.
#   terminal:           standard input and output a terminal, as at a prompt. Under
#                       Wine the terminal is Wine's own console emulation, not a
#                       Windows one; the cmd case is the Windows caller instead.
#   stdout-reader-gone: standard output a pipe whose reader has already gone. On
#                       Linux the write raises SIGPIPE, whose default action ends
#                       the program: 141 is 128 + SIGPIPE. Windows has no SIGPIPE,
#                       nor has WASI (and Node ignores it): the write just fails,
#                       and a failed write changes nothing.
#   cmd:                cmd.exe runs the program as a batch line does, then echoes
#                       a marker with the level the program left, which must start
#                       right after the report's last byte.
#
# name                linux  windows  wasi  stdout    how the program is started
cases=$(cat <<'TABLE'
no-arguments          1      1        1     report    hallo
many-arguments        1      1        1     report    hallo one two three -x --help '/?' -- 'a b' '*'
empty-arguments       1      1        1     report    hallo '' '' ''
non-utf8-arguments    1      1        1     report    hallo $'\xff\xfe' $'caf\xe9' $'\xc3'
stdin-closed          1      1        1     report    hallo <&-
stdin-dev-null        1      1        1     report    hallo </dev/null
stdin-empty-pipe      1      1        1     report    : | hallo
stdin-silent-pipe     1      1        1     report    hallo 0<>"$fifo"
empty-environment     1      1        1     report    wrap='env -i' hallo
stdout-pipe           1      1        1     report    hallo | cat
stdout-closed         1      1        1     empty     hallo >&-
stdout-full-device    1      1        1     empty     hallo >/dev/full
terminal              1      -        1     terminal  wrap=in_terminal hallo
stdout-reader-gone    141    1        1     empty     wrap=reader_gone hallo
cmd                   -      1        -     cmd       wrap=in_cmd hallo
TABLE
)

if [ "${1-}" = --list ]; then
    printf '%s\n' "$cases" | awk '{ print $1 }'
    exit 0
fi

case_name=$1 report=$2 platform=$3
shift 3
program=("$@")
. "$(dirname "$0")/expect.sh"

row=$(printf '%s\n' "$cases" | awk -v name="$case_name" '$1 == name')
if [ -z "$row" ]; then
    echo "no such case: $case_name" >&2
    exit 2
fi
read -r _ linux_status windows_status wasi_status expected_stdout how <<<"$row"

case $platform in
    linux) expected_status=$linux_status ;;
    windows) expected_status=$windows_status ;;
    wasi) expected_status=$wasi_status ;;
    *) echo "no such platform: $platform" >&2 && exit 2 ;;
esac
if [ "$expected_status" = - ]; then
    echo "skipped: '$case_name' has no $platform counterpart (see the notes on run-case.sh's table)"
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

# The last word is the program: cmd.exe starts it by name from its folder, and
# the level is read with delayed expansion (!...!), as a %...% in the same line
# would be replaced before the program has run.
in_cmd() (
    exe=${*: -1}
    cd "$(dirname "$exe")"
    "${@:1:$#-1}" cmd /v:on /c "$(basename "$exe") & echo [errorlevel !ERRORLEVEL!]"
)

eval "$how" >"$out"

case $expected_stdout in
    report) expected=$report ;;
    empty) expected=/dev/null ;;
    # A terminal shows each newline as CR LF.
    terminal) expected=$work/expected && sed -z 's/\n/\r\n/g' "$report" >"$expected" ;;
    # The marker right after the report, with the level the program left; cmd's
    # echo ends it with CR LF.
    cmd) expected=$work/expected &&
        { cat "$report" && printf '[errorlevel %s]\r\n' "$expected_status"; } >"$expected" ;;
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
