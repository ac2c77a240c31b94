#!/bin/bash
# check-authenticode.sh CHECK ARG...: the Authenticode signature of hallo.exe
# in a Windows zip, made with throwaway certificates that only the tests
# have, and checked as a user checks it: osslsigncode, against the one
# certificate alone. CMAKE reads zips (cmake -E tar).
#
#   make-certs DIR             in DIR, two self-signed code-signing
#                              certificates, valid from 1980 on, as a
#                              signature made at the packages' date must be:
#                              cert.pem and key.pem (and both in cert.p12),
#                              and other-cert.pem and other-key.pem; and one
#                              that a CA issued, issued-cert.pem and
#                              issued-key.pem, with its chain (the
#                              intermediate CA) in issued-chain.pem, all
#                              three in issued.p12, and the root CA in
#                              root-cert.pem
#   verifies CMAKE ZIP CERT    the zip's hallo.exe verifies with CERT alone
#   changed-byte-fails CMAKE ZIP CERT
#                              not once a byte of its report is changed
#   other-cert-fails CMAKE ZIP CERT
#                              nor against another certificate, CERT
#   unsigned-again CMAKE ZIP UNSIGNED
#                              without its signature it is, byte for byte,
#                              the hallo.exe of the unsigned zip UNSIGNED
set -eu
check=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Unpacks the zip's hallo.exe as $work/NAME.
exe_of() {
    mkdir "$work/$3.d"
    (cd "$work/$3.d" && "$1" -E tar xf "$2")
    cp "$work/$3.d"/*/bin/hallo.exe "$work/$3"
}
verify() {
    osslsigncode verify -CAfile "$2" -in "$1" >"$work/verify.log" 2>&1
}
# issue DIR NAME EXTENSIONS [ISSUER]: a certificate, DIR/NAMEcert.pem with
# its key DIR/NAMEkey.pem, issued by ISSUER's (a NAME made before) or else
# self-signed, for code signing (EXTENSIONS codesign) or as a CA (ca), that
# openssl ca dates from 1980: openssl req dates one from now, after the time
# it is to sign at.
issue() {
    local dir=$1 name=$2 extensions=$3 issuer=${4-}
    local ca=$work/ca-$name
    mkdir "$ca"
    : >"$ca/index.txt"
    echo 01 >"$ca/serial"
    cat >"$ca/ca.cnf" <<CNF
[ca]
default_ca = throwaway
[throwaway]
database = $ca/index.txt
new_certs_dir = $ca
serial = $ca/serial
default_md = sha256
policy = anything
unique_subject = no
[anything]
commonName = supplied
[codesign]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ca_extensions]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
    local by=(-selfsign -keyfile "$dir/${name}key.pem")
    [ -z "$issuer" ] || by=(-cert "$dir/${issuer}cert.pem" -keyfile "$dir/${issuer}key.pem")
    [ "$extensions" = codesign ] || extensions=ca_extensions
    openssl req -config /dev/null -new -newkey rsa:3072 -noenc -keyout "$dir/${name}key.pem" \
        -out "$ca/req.pem" -subj "/CN=hallo tests ${name}${extensions}" 2>/dev/null
    openssl ca -batch -config "$ca/ca.cnf" "${by[@]}" -extensions "$extensions" \
        -in "$ca/req.pem" -out "$dir/${name}cert.pem" \
        -startdate 19800101000000Z -enddate 20991231235959Z -notext 2>/dev/null
}

case $check in
    make-certs)
        dir=$1
        rm -rf "$dir"
        mkdir -p "$dir"
        issue "$dir" "" codesign
        issue "$dir" other- codesign
        openssl pkcs12 -export -in "$dir/cert.pem" -inkey "$dir/key.pem" -out "$dir/cert.p12" -passout pass:
        # A certificate as a CA issues one: a root, an intermediate that it
        # issued, and the code-signing certificate that the intermediate
        # issued, with its chain beside it and in a PKCS#12 file too.
        issue "$dir" root- ca
        issue "$dir" intermediate- ca root-
        issue "$dir" issued- codesign intermediate-
        cp "$dir/intermediate-cert.pem" "$dir/issued-chain.pem"
        openssl pkcs12 -export -in "$dir/issued-cert.pem" -inkey "$dir/issued-key.pem" \
            -certfile "$dir/issued-chain.pem" -out "$dir/issued.p12" -passout pass:
        ;;
    verifies)
        exe_of "$1" "$2" signed.exe
        verify "$work/signed.exe" "$3" || { cat "$work/verify.log" && exit 1; }
        ;;
    changed-byte-fails)
        exe_of "$1" "$2" signed.exe
        # The "H" of "Hallo!", in the data that the signature covers.
        offset=$(grep -obUaF 'Hallo!' "$work/signed.exe" | head -n 1 | cut -d: -f1)
        printf 'J' | dd of="$work/signed.exe" bs=1 seek="$offset" conv=notrunc status=none
        if verify "$work/signed.exe" "$3"; then
            echo "osslsigncode verified a changed hallo.exe"
            exit 1
        fi
        ;;
    other-cert-fails)
        exe_of "$1" "$2" signed.exe
        if verify "$work/signed.exe" "$3"; then
            echo "osslsigncode verified hallo.exe with another certificate"
            exit 1
        fi
        ;;
    unsigned-again)
        exe_of "$1" "$2" signed.exe
        exe_of "$1" "$3" unsigned.exe
        if cmp -s "$work/signed.exe" "$work/unsigned.exe"; then
            echo "hallo.exe in $2 is not signed"
            exit 1
        fi
        osslsigncode remove-signature -in "$work/signed.exe" -out "$work/removed.exe" >/dev/null
        cmp "$work/removed.exe" "$work/unsigned.exe"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
