#!/bin/bash
# check-deb.sh CHECK DEB ARCHIVE VERSION ARCHITECTURE OBJDUMP [ARG...]: one
# property of the Debian package DEB that cpack wrote beside the archive
# ARCHIVE (the tar.gz), for the Debian architecture ARCHITECTURE.
set -eu
check=$1 deb=$2 archive=$3 version=$4 architecture=$5 objdump=$6
shift 6
here=$(dirname "$0")

[ -f "$deb" ] || { echo "no package $deb; its folder holds:" && ls "$(dirname "$deb")" && exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The programs as the package installs them: hallo and its checker.
programs="hallo hallo-check"
for program in $programs; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/bin/$program" >"$work/$program"
done

. "$(dirname "$0")/expect.sh"

case $check in
    lintian)
        # At its strictest: any tag not overridden in the package fails.
        # lintian leaves files of its own in TMPDIR: here, they go with $work.
        out=$(TMPDIR=$work lintian --pedantic --display-info --display-experimental \
            --fail-on error,warning,info,pedantic,experimental "$deb" 2>"$work/stderr") || {
            printf '%s\n' "$out" && cat "$work/stderr" && exit 1; }
        expect "what lintian says" "" "$out"
        ;;
    contents)
        # Each entry's mode, owner and path; its date is checked by the
        # comparison of two clones' packages.
        if ! diff -u "$here/expected/deb-contents.txt" <(dpkg-deb -c "$deb" | awk '{ print $1, $2, $NF }'); then
            echo "the package's files are not the expected ones"
            exit 1
        fi
        ;;
    fields)
        field() { dpkg-deb --field "$deb" "$1"; }
        expect "Package" hallo "$(field Package)"
        expect "Version" "$version" "$(field Version)"
        expect "Architecture" "$architecture" "$(field Architecture)"
        expect "Section" utils "$(field Section)"
        expect "Priority" optional "$(field Priority)"
        expect "Maintainer, a name and an address" yes \
            "$(field Maintainer | grep -qE '^[^<>]+ <[^<>@ ]+@[^<> ]+>$' && echo yes || echo no)"
        expect "Description, a synopsis and an extended text" yes \
            "$([ "$(field Description | wc -l)" -gt 2 ] && echo yes || echo no)"
        expect "Installed-Size, in KiB" yes \
            "$([[ $(field Installed-Size) =~ ^[1-9][0-9]*$ ]] && echo yes || echo no)"
        ;;
    depends)
        # LIBC GLIBC: the C library's soname and the newest GLIBC_ symbol
        # version that the program needs, as the target's row has them: the
        # package is named after the soname (libc6 for libc.so.6, libc6.1
        # for libc.so.6.1), at that version, or at the checker's newest,
        # where that is newer: the program needs no newer one (the
        # executable's checks), and a package that asks for less than the
        # row says fails here, until the row says so too.
        libc=${1/.so./}
        checker_glibc=$("$objdump" -p "$work/hallo-check" | newest_glibc)
        newest=$(printf '%s\n' "$2" "$checker_glibc" | sort -V | tail -n 1)
        expect "Depends, the row's C library at its symbol version, or the checker's" \
            "$libc (>= $newest)" "$(dpkg-deb --field "$deb" Depends)"
        ;;
    same-program)
        for program in $programs; do
            tar -xOzf "$archive" --wildcards "*/bin/$program" >"$work/archived"
            cmp "$work/archived" "$work/$program"
        done
        ;;
    manual)
        # gzip -9n: the header has no file name (flag 8), no time, and says
        # "best compression" (2).
        for name in hallo.1 hallo-check.1; do
            dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/man/man1/$name.gz" >"$work/$name.gz"
            expect "$name.gz's gzip header: flags, time, compression" "0 0 0 0 0 2" \
                "$(od -An -tu1 -j3 -N6 "$work/$name.gz" | tr -s ' ' | sed 's/^ //')"
            # The page of the archive, which is the source's, dated.
            gzip -dc "$work/$name.gz" | cmp - <(tar -xzOf "$archive" --wildcards "*/share/man/man1/$name")
        done
        ;;
    installs-and-removes)
        # Into a scratch root with a dpkg database of its own, never into the
        # machine that runs the tests, and as any user. dpkg insists on
        # finding ldconfig and start-stop-daemon, which a user's PATH may lack.
        root=$work/root
        mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
        : >"$root/var/lib/dpkg/status"
        dpkg() {
            PATH=$PATH:/usr/sbin:/sbin command dpkg "--root=$root" --log=/dev/null \
                --force-not-root --force-depends "$@"
        }
        files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $NF); print $NF }')
        dpkg --install "$deb" >/dev/null
        expect "hallo on PATH" "$root/usr/bin/hallo" "$(PATH=$root/usr/bin:$PATH command -v hallo)"
        # The installed checker, with its installed table, checks the
        # installed program.
        PATH=$root/usr/bin:$PATH hallo-check --tap -- hallo
        expect "man -w hallo" "$root/usr/share/man/man1/hallo.1.gz" \
            "$(MANPATH=$root/usr/share/man man -w hallo)"

        dpkg --remove hallo >/dev/null
        for file in $files; do
            [ ! -e "$root$file" ] || { echo "dpkg --remove left $root$file" && exit 1; }
        done
        [ ! -e "$root/usr/share/doc/hallo" ] || { echo "dpkg --remove left /usr/share/doc/hallo" && exit 1; }
        dpkg --purge hallo >/dev/null
        expect "what dpkg still knows of hallo after --purge" "" \
            "$(find "$root/var/lib/dpkg/info" -mindepth 1 -maxdepth 1 -name 'hallo[.:]*' -printf '%f\n' | sort)"
        expect "its status after --purge" "" \
            "$(dpkg --status hallo 2>/dev/null | grep '^Status:' || true)"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
