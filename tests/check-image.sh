#!/bin/bash
# check-image.sh OBJDUMP CHECK EXECUTABLE: one property of the built executable,
# read from its headers with objdump.
set -eu
objdump=$1 check=$2 executable=$3

# In UTC, as objdump shows the PE header's time stamp in local time.
headers=$(TZ=UTC0 "$objdump" -p "$executable")

# "DLL function" for each function the executable imports.
imports() {
    printf '%s\n' "$headers" | awk '
        $1 == "DLL" && $2 == "Name:" { dll = $3; next }
        dll != "" && NF == 3 && $1 ~ /^[0-9a-f]+$/ { print dll, $3 }
        NF == 0 { dll = "" }'
}

expect() {
    if [ "$2" != "$3" ]; then
        printf '%s:\nexpected: %s\ngot:      %s\n' "$1" "$2" "$3"
        exit 1
    fi
}

case $check in
    elf-loads-only-libc)
        expect "shared libraries loaded (NEEDED)" "libc.so.6" \
            "$(printf '%s\n' "$headers" | awk '$1 == "NEEDED" { print $2 }' | paste -sd ' ')"
        ;;
    pe32plus-console)
        expect "file format" "pei-x86-64" \
            "$(printf '%s\n' "$headers" | sed -n 's/.*file format //p')"
        expect "optional header magic" "020b (PE32+)" \
            "$(printf '%s\n' "$headers" | awk '$1 == "Magic" { print $2, $3 }')"
        expect "subsystem" "(Windows CUI)" \
            "$(printf '%s\n' "$headers" | awk '$1 == "Subsystem" { print $3, $4 }')"
        ;;
    pe-timestamp-zero)
        expect "PE header time stamp" "Thu Jan  1 00:00:00 1970" \
            "$(printf '%s\n' "$headers" | sed -n 's/^Time\/Date[[:space:]]*//p')"
        ;;
    stripped)
        # GNU objdump says "no symbols" where llvm-objdump says nothing.
        expect "symbols (the first few)" "" \
            "$("$objdump" -t "$executable" | sed '1,/^SYMBOL TABLE:/d; /^no symbols$/d; /^$/d' |
                head -3 | paste -sd ' ')"
        expect "debugging sections" "" \
            "$("$objdump" -h "$executable" | awk '$2 ~ /^\.z?debug/ { print $2 }' | paste -sd ' ')"
        ;;
    pe-imports-only-kernel32-msvcrt)
        expect "DLLs imported from" "KERNEL32.dll msvcrt.dll" \
            "$(imports | awk '{ print $1 }' | sort -u | paste -sd ' ')"
        ;;
    pe-stdio-from-msvcrt)
        expect "where puts and printf come from" "msvcrt.dll printf msvcrt.dll puts" \
            "$(imports | awk '$2 == "puts" || $2 == "printf"' | sort | paste -sd ' ')"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
