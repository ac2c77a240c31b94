#!/bin/bash
# check-object.sh NM OBJDUMP CHECK OBJECT: one property of a compiled module,
# read from its symbol table (nm, and readelf for an ELF object) and its
# section headers (objdump).
set -eu
nm=$1 objdump=$2 check=$3 object=$4

format=$("$objdump" -f "$object" | sed -n 's/.*file format //p')
# ELF types each symbol: a function is FUNC wherever its symbol points. nm's
# letter says only what kind of section that is, and under 64-bit PowerPC's
# ELFv1 ABI a function's symbol points at its descriptor, in the data section
# .opd, which nm calls D (d if local): those are functions, T (t), here.
functions=""
case $format in
    elf*)
        # Num: Value Size Type Bind Vis [other] Ndx Name
        functions=$(readelf --syms --wide "$object" |
            awk '$1 ~ /^[0-9]+:$/ && $4 == "FUNC" && $(NF - 1) != "UND" { print $NF }' | paste -sd ' ')
        ;;
esac
# "name type" for each symbol, names mangled (so without spaces). COFF objects
# also list each section as a symbol of its own, named after it: those are
# left out, as the sections are checked by name.
# 32-bit x86 COFF puts an underscore before every name, which is left off here.
underscore=""
[ "$format" = pe-i386 ] && underscore=_
symbols=$("$nm" --format=posix "$object" |
    awk -v underscore="$underscore" -v functions="$functions" '
        BEGIN { n = split(functions, names, " "); for (i = 1; i <= n; i++) function_named[names[i]] = 1 }
        $1 !~ /^\./ {
            sub("^" underscore, "", $1)
            if ($1 in function_named && $2 == "D") $2 = "T"
            if ($1 in function_named && $2 == "d") $2 = "t"
            print $1, $2
        }')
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
            printf '%s\n' "$symbols" | c++filt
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
        # ELF's constructor arrays, GCC's .ctors (MinGW's too) and MSVC's CRT
        # tables. A WebAssembly object has no such section: its linking
        # section lists the init functions (wabt's wasm-objdump reads it).
        expect_none "sections that run code before main" \
            "$(printf '%s\n' "$sections" | grep -E '^\.(preinit_array|init_array|ctors|CRT[$]X[CI])' || true)"
        if [ "$format" = wasm ]; then
            expect_none "init functions, which run code before main" \
                "$(wasm-objdump -x -j linking "$object" | sed -n 's/^ *- init functions \[count=\([1-9][0-9]*\)\]$/\1 of them/p')"
        fi
        ;;
    no-exit-handlers)
        expect_none "sections that run code after main" \
            "$(printf '%s\n' "$sections" | grep -E '^\.(fini_array|dtors|CRT[$]X[PT])' || true)"
        # ARM's EABI registers a destructor with __aeabi_atexit.
        expect_none "calls that register code to run at exit" \
            "$(printf '%s\n' "$symbols" |
                awk '$2 == "U" && $1 ~ /^(atexit|at_quick_exit|__cxa_atexit|__aeabi_atexit|_onexit|on_exit)$/ { print $1 }')"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
