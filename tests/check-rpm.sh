#!/bin/bash
# check-rpm.sh CHECK RPM ARG...: one property of the RPM package RPM that
# cpack wrote beside the archive.
#
#   lint CONFIG            rpmlint, told what tests/rpmlint.toml tells it,
#                          has nothing to say
#   contents LISTING       each entry's mode, owner and path, as LISTING
#   fields VERSION ARCH    the header's fields
#   requires OBJDUMP       Requires is what the programs ask of the loader
#   same-program ARCHIVE   /usr/bin/hallo and hallo-check are the tar.gz's
#   installs-and-removes [LAUNCH...]
#                          installs into a scratch root with an rpm database
#                          of its own, its checker passes its program (each
#                          run by LAUNCH, qemu for another machine),
#                          verifies, and leaves nothing when erased
#   signature UNSIGNED KEY RPM's signature verifies with the public key KEY,
#                          and signing changed nothing but the signature
#                          header of UNSIGNED, the package as packed
set -eu
check=$1 rpm=$2
shift 2

[ -f "$rpm" ] || { echo "no package $rpm; its folder holds:" && ls "$(dirname "$rpm")" && exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/expect.sh"
# rpm reads the path of a package as a pattern, and drops the quotes in it:
# it is given the name alone, in the package's folder.
query_of() {
    (cd "$(dirname "$1")" && rpm -qp --qf "$2" "./$(basename "$1")")
}
query() {
    query_of "$rpm" "$1"
}
# Whether rpm finds a signature in the package, by whatever kind of key: RSA
# in its RSA header, EdDSA and DSA in its DSA one. rpmkeys -Kv lists each
# signature it finds, here with a database that knows no key.
signed() {
    (cd "$(dirname "$1")" && LC_ALL=C rpmkeys --dbpath "$work/no-keys" -Kv "./$(basename "$1")" 2>&1) |
        grep -q ' Signature, key ID '
}
# A program as the package installs it: hallo, or hallo-check.
program() {
    rpm2archive - <"$rpm" | tar -xOzf - "./usr/bin/$1"
}

case $check in
    lint)
        # Only the committed configuration, none of the user's. An unsigned
        # package, as the tests pack it, is fairly unsigned; a signed one
        # (a release's) is signed by a key that the machine's rpm database,
        # which rpmlint asks, need not know: its signature is checked with
        # the release key alone where it is signed and listed.
        mkdir "$work/config" "$work/home"
        cp "$1" "$work/config/"
        if signed "$rpm"; then
            printf 'Filters = ["unknown-key"]\n' >"$work/config/signature.toml"
        else
            printf 'Filters = ["no-signature"]\n' >"$work/config/signature.toml"
        fi
        rpmlint_quiet "$work/config" "$work/home" "$rpm"
        ;;
    contents)
        if ! diff -u "$1" <(query '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]'); then
            echo "the package's files are not the expected ones"
            exit 1
        fi
        ;;
    fields)
        version=$1 arch=$2
        expect "Name" hallo "$(query '%{NAME}')"
        expect "Version" "$version" "$(query '%{VERSION}')"
        expect "Release" 1 "$(query '%{RELEASE}')"
        expect "Arch" "$arch" "$(query '%{ARCH}')"
        expect "Os" linux "$(query '%{OS}')"
        expect "License" MIT "$(query '%{LICENSE}')"
        expect "Packager, a name and an address" yes \
            "$(query '%{PACKAGER}' | grep -qE '^[^<>]+ <[^<>@ ]+@[^<> ]+>$' && echo yes || echo no)"
        expect "Summary, a capital and no full stop" yes \
            "$(query '%{SUMMARY}' | grep -qE '^[A-Z].*[^.]$' && echo yes || echo no)"
        expect "Description, more than the summary" yes \
            "$([ "$(query '%{DESCRIPTION}' | wc -l)" -gt 2 ] && echo yes || echo no)"
        expect "the latest change, of this version" "$version-1" \
            "$(query '%{CHANGELOGNAME}' | sed 's/.* - //')"
        # One date for the build and every file in it.
        expect "build time and file times" 1 \
            "$(query '%{BUILDTIME}\n[%{FILEMTIMES}\n]' | sort -u | wc -l)"
        ;;
    requires)
        objdump=$1
        program hallo >"$work/hallo"
        program hallo-check >"$work/hallo-check"
        # What rpm's ELF dependency generator makes of the programs, read
        # here from objdump: each library one needs, LIB, and each symbol
        # version it asks of one, LIB(VERSION); for a 64-bit program LIB()
        # and LIB(VERSION), each followed by (64bit).
        headers=$("$objdump" -p "$work/hallo" "$work/hallo-check")
        mark=""
        [ "$(od -An -tu1 -j4 -N1 "$work/hallo" | tr -d ' ')" = 2 ] && mark="(64bit)"
        expected=$(printf '%s\n' "$headers" | awk -v mark="$mark" '
            $1 == "NEEDED" { print $2 (mark == "" ? "" : "()" mark) }
            $1 == "required" && $2 == "from" { lib = $3; sub(/:$/, "", lib); next }
            lib != "" && NF == 4 && $1 ~ /^0x/ { print lib "(" $4 ")" mark; next }
            { lib = "" }' | sort -u)
        requires=$(query '[%{REQUIRENAME}\n]' | grep -vE '^(rpmlib|rtld)\(' | sort -u)
        expect "Requires, after what the program needs" "$expected" "$requires"
        if printf '%s\n' "$requires" | grep -E 'libstdc\+\+|libgcc'; then
            echo "the package requires the C++ runtime"
            exit 1
        fi
        ;;
    same-program)
        for name in hallo hallo-check; do
            program "$name" >"$work/$name"
            tar -xOzf "$1" --wildcards "*/bin/$name" >"$work/archived"
            cmp "$work/archived" "$work/$name"
        done
        ;;
    installs-and-removes)
        # A scratch root with an rpm database of its own, never the
        # machine's, and as any user: rpm changes root and owner, which a
        # user namespace lets a user do, as root of it. The C library is in
        # no rpm database here (--nodeps). rpm takes a package only for the
        # machine it thinks it is on, which another machine's is not, and
        # nor is x86_64 under a 32-bit personality (linux32), though both
        # run here, as the run below shows (--ignorearch).
        root=$work/root
        rpm_in_root() {
            unshare --map-root-user rpm --root "$root" --dbpath /var/lib/rpm "$@" 2> >(
                grep -vE '^rpm: (RPM should not be used directly|However assuming you know)' >&2)
        }
        rpm_in_root --initdb
        (cd "$(dirname "$rpm")" && rpm_in_root --install --nodeps --ignorearch "./$(basename "$rpm")")
        expect "what the database holds" "hallo-$(query '%{VERSION}-%{RELEASE}.%{ARCH}')" \
            "$(rpm_in_root --query --all)"
        # The installed checker, with its installed table, checks the
        # installed program, each run by LAUNCH.
        "$@" "$root/usr/bin/hallo-check" --tap -- "$@" "$root/usr/bin/hallo"
        expect "what rpm -V finds changed" "" "$(rpm_in_root --verify --nodeps hallo || true)"

        files=$(query '[%{FILENAMES}\n]')
        rpm_in_root --erase --nodeps hallo
        for file in $files; do
            [ ! -e "$root$file" ] || { echo "rpm --erase left $root$file" && exit 1; }
        done
        expect "what the database holds after --erase" "" "$(rpm_in_root --query --all)"
        ;;
    signature)
        unsigned=$1 key=$2
        # rpmkeys -K says "signatures" only when it checked one.
        rpmkeys --dbpath "$work/db" --import "$key"
        expect "rpmkeys -K" "$(basename "$rpm"): digests signatures OK" \
            "$(cd "$(dirname "$rpm")" && rpmkeys --dbpath "$work/db" --checksig "$(basename "$rpm")" 2>&1)"
        ! signed "$unsigned" || { echo "the package as packed is signed already" && exit 1; }
        # The header and the payload are the unsigned package's: the same
        # digests of each.
        digests='%{SHA256HEADER} %{PAYLOADDIGEST}'
        expect "header and payload digests" "$(query_of "$unsigned" "$digests")" "$(query "$digests")"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
