#!/bin/bash
# check-checksums.sh CHECK ARG...: SHA256SUMS, the one list of the packages'
# checksums, and its signature, with a throwaway key that only the tests
# have. gpg works in the GnuPG home that GNUPGHOME names.
#
#   make-key NAME KEY        a new key for the e-mail address NAME, with no
#                            passphrase, its public half exported to KEY
#   stop-agent               stops the agent that gpg started for the home
#   lists-every-package DIR  DIR/SHA256SUMS has a line for each package there
#                            (each file with a .sha256), in name order, that
#                            sha256sum checks; and no signature
#   signature-verifies DIR   gpg verifies DIR/SHA256SUMS.asc
#   changed-byte-fails DIR   gpg fails it for a list with one byte changed
set -eu
check=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/expect.sh"

case $check in
    make-key)
        name=$1 key=$2
        gpgconf --kill gpg-agent
        rm -rf "$GNUPGHOME"
        mkdir -m 700 "$GNUPGHOME"
        gpg --batch --quiet --passphrase '' --quick-generate-key "hallo tests <$name>" default sign never
        gpg --batch --armor --export "$name" >"$key"
        [ -s "$key" ] || { echo "gpg exported no key" && exit 1; }
        ;;
    stop-agent)
        gpgconf --kill gpg-agent
        ;;
    lists-every-package)
        dir=$1
        expect "the packages that SHA256SUMS names" \
            "$(cd "$dir" && ls ./*.sha256 | sed 's|^\./||; s|\.sha256$||' | LC_ALL=C sort)" \
            "$(awk '{ print $2 }' "$dir/SHA256SUMS")"
        (cd "$dir" && sha256sum --check --strict SHA256SUMS)
        [ ! -e "$dir/SHA256SUMS.asc" ] || { echo "SHA256SUMS.asc, though no key was given" && exit 1; }
        ;;
    signature-verifies)
        gpg --batch --verify "$1/SHA256SUMS.asc" "$1/SHA256SUMS"
        ;;
    changed-byte-fails)
        # The first digit of the first checksum, another digit.
        first=$(head -c 1 "$1/SHA256SUMS")
        { [ "$first" = 0 ] && printf 1 || printf 0; tail -c +2 "$1/SHA256SUMS"; } >"$work/SHA256SUMS"
        expect "bytes that differ" 1 "$(cmp -l "$1/SHA256SUMS" "$work/SHA256SUMS" | wc -l)"
        if gpg --batch --verify "$1/SHA256SUMS.asc" "$work/SHA256SUMS" 2>"$work/gpg.log"; then
            echo "gpg verified a changed SHA256SUMS"
            exit 1
        fi
        grep 'BAD signature' "$work/gpg.log"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
