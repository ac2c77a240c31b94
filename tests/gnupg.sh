#!/bin/bash
# gnupg.sh HOME_FILE CHECK ARG...: a GnuPG home of the tests' own, with
# throwaway keys that only the tests have. It is a short folder under /tmp,
# whatever the length of the build's path, as gpg-agent's socket lives in it
# and a socket's path may not be long; HOME_FILE records where it is.
#
#   make-keys NAME... EXPIRED
#                      a new home, with a key with no passphrase for each
#                      e-mail address NAME, and for EXPIRED one that
#                      expired in 2020, which gpg lists but cannot sign with;
#                      Ed25519 keys, as newer GnuPG makes by default, or of
#                      the algorithm in HALLO_TESTS_KEY_ALGORITHM (rsa3072)
#   run COMMAND...     runs COMMAND with GNUPGHOME set to the home
#   remove             stops the home's agent and removes the home
set -eu
home_file=$1 check=$2
shift 2

remove_home() {
    GNUPGHOME=$(cat "$home_file") gpgconf --kill all
    rm -rf "$(cat "$home_file")" "$home_file"
}

case $check in
    make-keys)
        # A home that an interrupted run left behind goes first.
        [ ! -e "$home_file" ] || remove_home
        home=$(mktemp -d /tmp/hallo-tests-gnupg.XXXXXXXX)
        printf '%s\n' "$home" >"$home_file"
        expired=${*: -1}
        algorithm=${HALLO_TESTS_KEY_ALGORITHM:-ed25519}
        for name in "${@:1:$#-1}"; do
            GNUPGHOME=$home gpg --batch --quiet --passphrase '' \
                --quick-generate-key "hallo tests <$name>" "$algorithm" sign never
        done
        GNUPGHOME=$home gpg --batch --quiet --passphrase '' --faked-system-time 20200101T000000 \
            --quick-generate-key "hallo tests <$expired>" "$algorithm" sign 1d
        ;;
    run)
        GNUPGHOME=$(cat "$home_file")
        export GNUPGHOME
        exec "$@"
        ;;
    remove)
        remove_home
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
