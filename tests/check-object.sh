#!/bin/bash
# check-object.sh NM OBJDUMP CHECK OBJECT: one property of a compiled module,
# read from its symbol table (nm) and its section headers (objdump).
set -eu
nm=$1 objdump=$2 check=$3 object=$4

# "name type" for each symbol, names mangled (so without spaces). COFF objects
# also list each section as a symbol of its own, named after it: those are
# left out, as the sections are checked by name.
# 32-bit x86 COFF puts an underscore before every name, which is left off here.
underscore=$("$objdump" -f "$object" | grep -q 'file format pe-i386' && echo _ || true)
symbols=$("$nm" --format=posix "$object" |
    awk -v underscore="$underscore" '$1 !~ /^\./ { sub("^" underscore, "", $1); print $1, $2 }')
sections=$("$objdump" -h "$object" | awk '$1 ~ /^[0-9]+$/ { print $2 }')

# Fails, naming what was found, when the list given is not empty.
expect_none() {
    if [ -n "$2" ]; then
        printf '%s: %s:\n%s\n' "$object" "$1" "$2"
        exit 1
    fi
}

case $check in
    leaves-foo-to-linker | defines-foo)
        [ "$check" = defines-foo ] && expected=T || expected=U
        found=$(printf '%s\n' "$symbols" | awk '$1 == "_Z3fooi" { print $2 }')
        if [ "$found" != "$expected" ]; then
            echo "$object: foo(int) is '${found:-absent}', expected '$expected'; its symbols:"
            "$nm" -C "$object"
            exit 1
        fi
        ;;
    no-data)
        # Data (D, d), BSS (B, b), small data (G, g, S, s), common (C) and
        # weak objects (V, v) alike.
        expect_none "variables" \
            "$(printf '%s\n' "$symbols" | awk '$2 ~ /^[BbCDdGgSsVv]$/ { print $1 }' | c++filt)"
        ;;
    no-static-initialisers)
        # ELF's constructor arrays, GCC's .ctors (MinGW's too) and MSVC's CRT tables.
        expect_none "sections that run code before main" \
            "$(printf '%s\n' "$sections" | grep -E '^\.(preinit_array|init_array|ctors|CRT\$X[CI])' || true)"
        ;;
    no-exit-handlers)
        expect_none "sections that run code after main" \
            "$(printf '%s\n' "$sections" | grep -E '^\.(fini_array|dtors|CRT\$X[PT])' || true)"
        expect_none "calls that register code to run at exit" \
            "$(printf '%s\n' "$symbols" |
                awk '$2 == "U" && $1 ~ /^(atexit|at_quick_exit|__cxa_atexit|_onexit|on_exit)$/ { print $1 }')"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
