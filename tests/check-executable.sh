#!/bin/bash
# check-executable.sh OBJDUMP CHECK EXECUTABLE [ARG...]: one property of the built
# executable, read from its headers with objdump, which must know the
# target's format; header and elf-static read any machine's ELF without it
# (OBJDUMP may be -).
set -eu
objdump=$1 check=$2 executable=$3
shift 3

# In UTC, as objdump shows the PE header's time stamp in local time.
headers=""
if [ "$objdump" != - ]; then
    headers=$(TZ=UTC0 "$objdump" -p "$executable")
fi

# "DLL function" for each function the executable imports. The function's
# column is found by its heading, Member-Name: binutils 2.44 put an ordinal
# column before it.
imports() {
    printf '%s\n' "$headers" | awk '
        $1 == "DLL" && $2 == "Name:" { dll = $3; column = 0; next }
        dll != "" && $1 == "vma:" { for (i = 2; i <= NF; i++) if ($i == "Member-Name") column = i; next }
        dll != "" && column && NF >= column && $1 ~ /^[0-9a-f]+$/ { print dll, $column }
        NF == 0 { dll = "" }'
}

# What targets.txt calls the header: ELF's class, byte order and machine, or
# the kind of PE optional header (its magic number).
header_of() {
    local bytes
    bytes=$(od -An -tu1 -N20 "$1" | paste -sd ' ' | tr -s ' ')
    read -r b0 b1 b2 b3 class order _ _ _ _ _ _ _ _ _ _ _ _ m0 m1 <<<"$bytes"
    if [ "$b0 $b1 $b2 $b3" = "0 97 115 109" ]; then
        # WebAssembly's magic, then its version, little-endian.
        printf 'wasm-%s\n' "$((class + 256 * order))"
    elif [ "$b0 $b1 $b2 $b3" = "127 69 76 70" ]; then
        case $order in
            1) printf 'ELF%s-LSB-%s\n' "$((class * 32))" "$((m0 + 256 * m1))" ;;
            2) printf 'ELF%s-MSB-%s\n' "$((class * 32))" "$((256 * m0 + m1))" ;;
        esac
    else
        case $(printf '%s\n' "$headers" | awk '$1 == "Magic" { print $2 }') in
            010b) echo PE32 ;;
            020b) echo PE32+ ;;
        esac
    fi
}

. "$(dirname "$0")/expect.sh"

case $check in
    elf-loads-only-libc)
        # LIBC: the C library's soname, as the target's row has it.
        expect "shared libraries loaded (NEEDED)" "$1" \
            "$(printf '%s\n' "$headers" | awk '$1 == "NEEDED" { print $2 }' | paste -sd ' ')"
        ;;
    elf-static)
        # Nothing for a loader to do: no interpreter named, and no dynamic
        # section, where any library would be named.
        expect "program headers of a dynamic program (INTERP, DYNAMIC)" "" \
            "$(readelf --program-headers --wide "$executable" |
                awk '$1 == "INTERP" || $1 == "DYNAMIC" { print $1 }' | paste -sd ' ')"
        ;;
    elf-hardening)
        # WHAT: what the target's row says its program has, of a stack that
        # is not executable (nx-stack), no segment both writable and
        # executable (w^x), relro and now: at least those, as a newer
        # toolchain may give what the machine's older one cannot (Debian
        # 13's gcc gives PA-RISC a stack that is not executable). readelf's flags
        # column holds spaces ("R E"): it is every field between the sizes
        # and the alignment.
        segments=$(readelf --program-headers --wide "$executable" | awk '
            $1 ~ /^(LOAD|GNU_STACK|GNU_RELRO)$/ { flags = ""; for (i = 7; i < NF; i++) flags = flags $i; print $1, flags }')
        dynamic=$(readelf --dynamic --wide "$executable")
        has=()
        awk '$1 == "GNU_STACK" && $2 !~ /E/' <<<"$segments" | grep -q . && has+=(nx-stack)
        awk '$1 == "LOAD" && $2 ~ /W/ && $2 ~ /E/' <<<"$segments" | grep -q . || has+=("w^x")
        awk '$1 == "GNU_RELRO"' <<<"$segments" | grep -q . && has+=(relro)
        grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" && has+=(now)
        got=$(IFS=, && echo "${has[*]}")
        IFS=, read -ra wanted <<<"$1"
        for one in "${wanted[@]}"; do
            [[ ",$got," == *",$one,"* ]] || expect "hardening, at least" "$1" "$got"
        done
        ;;
    header)
        # HEADER: the header's words, as the target's row has them.
        expect "header" "$1" "$(header_of "$executable")"
        ;;
    format)
        # FORMAT HEADER: objdump's name for it and its header's words, as the
        # target's row in targets.txt has them.
        expect "file format" "$1" "$(printf '%s\n' "$headers" | sed -n 's/.*file format //p')"
        expect "header" "$2" "$(header_of "$executable")"
        ;;
    elf-glibc-floor)
        # FLOOR: no GLIBC_ symbol version that the program needs is newer.
        newest=$(printf '%s\n' "$headers" | newest_glibc)
        expect "the newest GLIBC_ version needed, at most $1" "$1" \
            "$(printf '%s\n' "$1" "$newest" | sort -V | tail -1)"
        ;;
    elf-stdio-unfortified)
        # The report is written by puts and printf themselves, not by the
        # __printf_chk that glibc swaps in under _FORTIFY_SOURCE.
        expect "the C library's output functions it calls" "printf puts" \
            "$("$objdump" -T "$executable" | awk '$NF ~ /^_*(f?puts|[a-z]*printf)(_chk)?$/ { print $NF }' |
                sort | paste -sd ' ')"
        ;;
    pe-console)
        expect "subsystem" "(Windows CUI)" \
            "$(printf '%s\n' "$headers" | awk '$1 == "Subsystem" { print $3, $4 }')"
        ;;
    pe-timestamp-zero)
        expect "PE header time stamp" "Thu Jan  1 00:00:00 1970" \
            "$(printf '%s\n' "$headers" | sed -n 's/^Time\/Date[[:space:]]*//p')"
        ;;
    wasm-imports)
        # MODULE NAME...: what the module imports, all from MODULE, exactly
        # the functions NAME (wabt's wasm-objdump reads the section).
        module=$1
        shift
        expect "what the module imports" "$(printf '%s\n' "${@/#/$module.}" | LC_ALL=C sort)" \
            "$(wasm-objdump -x -j Import "$executable" | sed -n 's/^ - .* <- //p' | LC_ALL=C sort)"
        ;;
    wasm-exports)
        # NAME...: what the module exports, exactly.
        expect "what the module exports" "$(printf '%s\n' "$@" | LC_ALL=C sort)" \
            "$(wasm-objdump -x -j Export "$executable" | sed -n 's/^ - .* -> "\(.*\)"$/\1/p' | LC_ALL=C sort)"
        ;;
    wasm-valid)
        # wabt's wasm-validate has nothing to say of the module.
        out=$(wasm-validate "$executable" 2>&1) || { printf '%s\n' "$out" && echo "got: not a valid module" && exit 1; }
        expect "what wasm-validate says" "" "$out"
        ;;
    stripped)
        # A linked WebAssembly module has no symbol table: it keeps its
        # names and the compilers' in custom sections (name, producers),
        # and there must be none. (llvm-objdump 19 lists its exports as
        # symbols.)
        if [ "$(header_of "$executable")" = wasm-1 ]; then
            expect "custom sections" "" \
                "$(wasm-objdump -h "$executable" | awk '$1 == "Custom" { print $NF }' | paste -sd ' ')"
            exit 0
        fi
        # GNU objdump says "no symbols" where llvm-objdump says nothing.
        expect "symbols (the first few)" "" \
            "$("$objdump" -t "$executable" | sed '1,/^SYMBOL TABLE:/d; /^no symbols$/d; /^$/d' |
                head -3 | paste -sd ' ')"
        # .comment only names the compilers of the objects linked.
        expect "debugging and comment sections" "" \
            "$("$objdump" -h "$executable" | awk '$2 ~ /^\.(z?debug|comment$)/ { print $2 }' | paste -sd ' ')"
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
