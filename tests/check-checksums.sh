#!/bin/bash
# check-checksums.sh CHECK ARG...: SHA256SUMS, the one list of a release's
# files, and the signatures of a release, made with the throwaway keys of
# the tests' GnuPG home (GNUPGHOME, tests/gnupg.sh). What the release key
# signed is checked as a user checks it: gpgv, with a keyring of the
# release's public key alone. CHECKSUMS... is the command that writes
# SHA256SUMS for the folder given last.
#
#   lists-exactly DIR NAME...    DIR/SHA256SUMS has a line for each NAME, in
#                                order, that sha256sum checks; no signature
#   leaves-out-others PACKED DIR CHECKSUMS...
#                                with PACKED's release files in DIR and one
#                                of another version, SHA256SUMS names that
#                                one in a warning and lists only the others
#   fails-without NAME PACKED DIR CHECKSUMS...
#                                without the release file NAME, SHA256SUMS
#                                fails, names it, and leaves no older list
#                                or signature behind
#   fails-unsigned NAME PACKED DIR CHECKSUMS...
#                                with HALLO_SIGNING_KEY set, an unsigned NAME
#                                (an RPM) fails SHA256SUMS, named
#   signing-fails NAME MESSAGE PACKED DIR PACK...
#                                a signing that fails (PACK, with a key or a
#                                certificate that cannot sign) says MESSAGE
#                                and leaves no NAME in DIR, not even the one
#                                packed before
#   refuses-changes FILE COMMAND...
#                                COMMAND, given a work tree in which FILE
#                                was changed, fails and names FILE
#   signature-verifies DIR       DIR/SHA256SUMS.asc is a good signature by
#                                DIR/hallo-release-key.asc, one key
#   changed-byte-fails DIR       not for a list with one byte changed
#   other-key-fails DIR          nor for a signature by another key
set -eu
check=$1
shift
here=$(dirname "$0")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What reads a key needs a GnuPG home: the tests' own, or one of this run's,
# whatever HOME is.
if [ -z "${GNUPGHOME:-}" ]; then
    export GNUPGHOME=$work/gnupg
    mkdir -m 700 "$GNUPGHOME"
fi

. "$here/expect.sh"

# gpgv's status lines for SIGNATURE of FILE, by the public key in DIR.
verify() {
    gpg --batch --dearmor <"$1/hallo-release-key.asc" >"$work/keyring.gpg"
    gpgv --keyring "$work/keyring.gpg" --status-fd 1 "$2" "$3" 2>"$work/gpgv.log"
}
# Runs a command that must fail; its output goes to $work/out.
must_fail() {
    if "$@" >"$work/out" 2>&1; then
        cat "$work/out"
        echo "it succeeded"
        exit 1
    fi
}
# What the command said, in one line: CMake folds its messages.
said() {
    tr -s ' \n' '  ' <"$work/out"
}
# Fails when any of FILE... is in DIR.
none_left() {
    local dir=$1 file
    shift
    for file; do
        [ ! -e "$dir/$file" ] || { echo "$file is in $dir" && exit 1; }
    done
}
# Copies PACKED's release files, and their SHA-256 files, to DIR.
copy_release() {
    rm -rf "$2"
    mkdir -p "$2"
    cp "$1"/* "$2/"
    rm -f "$2/SHA256SUMS"*
}

case $check in
    lists-exactly)
        dir=$1
        shift
        expect "the files that SHA256SUMS names" "$(printf '%s\n' "$@" | LC_ALL=C sort)" \
            "$(awk '{ print $2 }' "$dir/SHA256SUMS")"
        (cd "$dir" && sha256sum --check --strict SHA256SUMS)
        none_left "$dir" SHA256SUMS.asc hallo-release-key.asc
        ;;
    leaves-out-others)
        packed=$1 dir=$2
        shift 2
        copy_release "$packed" "$dir"
        other=hallo-0.9.0-linux-x86_64.tar.gz
        echo old >"$dir/$other"
        (cd "$dir" && sha256sum "$other" >"$other.sha256")
        "$@" >"$work/out" 2>&1 || { cat "$work/out" && exit 1; }
        said | grep -oF "$dir/$other is not one of this release's files"
        if grep -F "$other" "$dir/SHA256SUMS"; then
            echo "SHA256SUMS lists $other"
            exit 1
        fi
        ;;
    fails-without)
        name=$1 packed=$2 dir=$3
        shift 3
        copy_release "$packed" "$dir"
        rm "$dir/$name"
        echo old >"$dir/SHA256SUMS"
        echo old >"$dir/SHA256SUMS.asc"
        must_fail "$@"
        said | grep -oF "$name"
        none_left "$dir" SHA256SUMS SHA256SUMS.asc
        ;;
    fails-unsigned)
        name=$1 packed=$2 dir=$3
        shift 3
        copy_release "$packed" "$dir"
        must_fail "$@"
        said | grep -oF "$name: rpmkeys says"
        none_left "$dir" SHA256SUMS SHA256SUMS.asc
        ;;
    signing-fails)
        name=$1 message=$2 packed=$3 dir=$4
        shift 4
        copy_release "$packed" "$dir"
        must_fail "$@"
        said | grep -oF "$message"
        none_left "$dir" "$name" "$name.sha256"
        ;;
    refuses-changes)
        file=$1
        shift
        must_fail "$@"
        said | grep -oE "changes to [^:]*$file"
        ;;
    signature-verifies)
        dir=$1
        expect "keys in the public key file" 1 \
            "$(gpg --batch --show-keys --with-colons "$dir/hallo-release-key.asc" | grep -c '^pub:')"
        verify "$dir" "$dir/SHA256SUMS.asc" "$dir/SHA256SUMS" >"$work/status" ||
            { cat "$work/gpgv.log" && exit 1; }
        grep '^\[GNUPG:\] VALIDSIG ' "$work/status"
        ;;
    changed-byte-fails)
        dir=$1
        # The first digit of the first checksum, another digit.
        first=$(head -c 1 "$dir/SHA256SUMS")
        { [ "$first" = 0 ] && printf 1 || printf 0; tail -c +2 "$dir/SHA256SUMS"; } >"$work/SHA256SUMS"
        expect "bytes that differ" 1 "$(cmp -l "$dir/SHA256SUMS" "$work/SHA256SUMS" | wc -l)"
        if verify "$dir" "$dir/SHA256SUMS.asc" "$work/SHA256SUMS" >"$work/status"; then
            echo "gpgv verified a changed SHA256SUMS"
            exit 1
        fi
        grep '^\[GNUPG:\] BADSIG ' "$work/status"
        ;;
    other-key-fails)
        dir=$1
        gpg --batch --local-user hallo-other@example.invalid --armor --detach-sign \
            --output "$work/other.asc" "$dir/SHA256SUMS"
        if verify "$dir" "$work/other.asc" "$dir/SHA256SUMS" >"$work/status"; then
            echo "gpgv verified a signature by another key"
            exit 1
        fi
        grep '^\[GNUPG:\] NO_PUBKEY ' "$work/status"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
