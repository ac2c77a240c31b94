#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "a signed release as RELEASING.md makes it, checked as a user checks it, with an Ed25519 key and with an RSA one"
# RELEASING.md's lines as a release manager follows them, with throwaway
# keys: a GnuPG home of the maintainer's own, whose configuration gives the
# passphrase as pinentry would, and a code-signing certificate that a
# throwaway CA issued through an intermediate. A user then checks the
# release as the README shows, with a keyring and an rpm database of just
# the release key, in a folder of the user's own. Once with each kind of
# key that GnuPG makes by default, side by side.
# RELEASING.md's and the README's lines are single-quoted: run as they are.
# shellcheck disable=SC2016
signed_release() {
    local at=$scratch/signed-$1
    mkdir "$at"
    clone "$at/checkout"
    export GNUPGHOME=$at/maintainer-gnupg
    mkdir -m 700 "$GNUPGHOME"
    printf 'batch\npinentry-mode loopback\npassphrase a throwaway passphrase\n' >"$GNUPGHOME/gpg.conf"
    # shellcheck disable=SC2034 # RELEASING.md's next line reads them
    NAME="hallo CI" EMAIL=hallo-ci@example.invalid ALGORITHM=$1
    as_releasing_runs 'gpg --quick-generate-key "$NAME <$EMAIL>" "$ALGORITHM" sign 2y'
    as_releasing_runs 'FINGERPRINT=$(gpg --with-colons --list-secret-keys "$EMAIL" | awk -F: '"'"'$1 == "fpr" { print $10; exit }'"'"')'
    bash tests/check-authenticode.sh make-certs "$at/ca"
    cp "$at/ca/issued-cert.pem" "$at/code-signing.pem"
    cp "$at/ca/issued-key.pem" "$at/code-signing.key"
    cp "$at/ca/issued-chain.pem" "$at/chain.pem"
    cp "$at/ca/root-cert.pem" "$at/root-ca.pem"
    echo "a throwaway password" >"$at/code-signing.password"
    cd "$at"
    as_releasing_runs 'openssl pkcs12 -export -in code-signing.pem -inkey code-signing.key -certfile chain.pem -passout file:code-signing.password -out code-signing.p12'
    cd "$at/checkout"
    as_releasing_runs 'export HALLO_SIGNING_KEY="$FINGERPRINT"'
    as_releasing_runs 'export HALLO_AUTHENTICODE_CERT="$PWD/../code-signing.p12" HALLO_AUTHENTICODE_PASSWORD_FILE="$PWD/../code-signing.password"'
    as_releasing_runs 'export HALLO_AUTHENTICODE_CA="$PWD/../root-ca.pem"'
    as_releasing_runs 'source .ci/workflows.sh && run_workflows $(package_workflows) source image checksums'
    # shellcheck disable=SC2153 # RELEASING.md's line above set it
    fingerprint=$FINGERPRINT
    # The tag, as the release manager, whose name and address the key has.
    export GIT_COMMITTER_NAME=$NAME GIT_COMMITTER_EMAIL=$EMAIL
    as_releasing_runs 'VERSION=$(cmake -P cmake/scripts/machines.cmake -- version)'
    as_releasing_runs 'git tag --sign --local-user="$HALLO_SIGNING_KEY" --message="hallo $VERSION" "v$VERSION"'
    as_releasing_runs 'git tag --verify "v$VERSION"'
    git verify-tag --raw "v$version" 2>&1 | grep -q "^\[GNUPG:\] VALIDSIG $fingerprint " ||
        { echo "the tag v$version is not signed by $fingerprint" >&2 && exit 1; }
    [ "$(git rev-parse "v$version^{commit}")" = "$(git rev-parse HEAD)" ] ||
        { echo "the tag v$version does not name the commit that was packed" >&2 && exit 1; }
    unset GIT_COMMITTER_NAME GIT_COMMITTER_EMAIL
    gpgconf --kill gpg-agent

    mkdir "$at/user"
    cp build/packages/* "$at/user/"
    cp "$at/root-ca.pem" "$at/user/CA.pem"
    cd "$at/user"
    unset GNUPGHOME HALLO_SIGNING_KEY HALLO_AUTHENTICODE_CERT HALLO_AUTHENTICODE_PASSWORD_FILE HALLO_AUTHENTICODE_CA
    export HOME=$at/user-home
    mkdir "$HOME"
    shown=$(as_readme_shows 'gpg --show-keys hallo-release-key.asc')
    grep -qw "$fingerprint" <<<"$shown" || { echo "the release key is not $fingerprint: $shown" >&2 && exit 1; }
    as_readme_shows 'gpg --dearmor <hallo-release-key.asc >hallo-release-key.gpg'
    as_readme_shows 'gpgv --keyring ./hallo-release-key.gpg SHA256SUMS.asc SHA256SUMS'
    as_readme_shows 'sha256sum --check --ignore-missing SHA256SUMS'
    as_readme_shows 'gpgv --keyring ./hallo-release-key.gpg hallo-'"$version"'.tar.gz.asc hallo-'"$version"'.tar.gz'
    as_readme_shows 'rpmkeys --dbpath "$PWD/rpmdb" --import hallo-release-key.asc'
    for rpm in hallo-*.rpm; do
        out=$(rpmkeys --dbpath "$PWD/rpmdb" -K "$rpm")
        [ "$out" = "$rpm: digests signatures OK" ] || { echo "rpmkeys -K: $out" >&2 && exit 1; }
    done
    as_readme_shows 'rpmkeys --dbpath "$PWD/rpmdb" -K hallo-'"$version"'-1.x86_64.rpm'
    for zip in "hallo-$version"-windows-*.zip; do
        cmake -E tar xf "$zip"
        exe=${zip%.zip}/bin/hallo.exe
        osslsigncode verify -CAfile CA.pem -in "$exe" >/dev/null ||
            { echo "$exe is not signed with the certificate" >&2 && exit 1; }
    done
    as_readme_shows 'osslsigncode verify -CAfile CA.pem -in hallo-'"$version"'-windows-x86_64/bin/hallo.exe'
    echo "signed with $1, the release verifies with its key alone: SHA256SUMS, the tarball, every RPM, both hallo.exe; and its tag v$version"
    [ "$1" != ed25519 ] || next_release "$at"
    cd "$scratch"
    rm -rf "$at"
}
# With the Ed25519 key, the package repository as RELEASING.md makes it, and
# the next release added to it, for the next part: a clone of the release
# whose version is the next patch, a changelog entry and the texts written
# for it, and only this machine's row and the first emulated machine's, to
# keep it short. Both trees, and the key, go to $scratch/repository/.
next_release() {
    local at=$1 next=$1/next
    local -a rows packing
    export GNUPGHOME=$at/maintainer-gnupg
    export HALLO_SIGNING_KEY=$fingerprint
    cd "$at/checkout"
    as_releasing_runs 'HALLO_REPOSITORY_URL=https://example.org/hallo cmake --workflow --preset repository'
    clone "$next"
    cd "$next"
    sed -i "s/^  VERSION $version\$/  VERSION $next_version/" CMakeLists.txt
    [ "$(cmake -P cmake/scripts/machines.cmake -- version)" = "$next_version" ] ||
        { echo "CMakeLists.txt's VERSION line is not where the bump looks for it" >&2 && exit 1; }
    mapfile -t rows < <(printf '%s\n' amd64 "$emulated")
    awk -v keep="${rows[*]}" 'BEGIN { split(keep, k, " "); for (i in k) wanted[k[i]] = 1 }
        /^# target / { header = 1; print; next }
        !header { print; next }
        /^#/ { comment = comment $0 "\n"; next }
        { if ($15 in wanted) printf "%s%s\n", comment, $0; comment = "" }' targets.txt >targets.new
    mv targets.new targets.txt
    {
        printf 'hallo (%s) unstable; urgency=medium\n\n  * The release after %s.\n\n' "$next_version" "$version"
        printf ' -- %s  %s\n\n' "$(sed -n 's/^ -- \(.*>\)  .*/\1/p' changelog | head -n 1)" "$(date -R)"
        cat changelog
    } >changelog.new
    mv changelog.new changelog
    cmake -P cmake/scripts/machines.cmake >/dev/null
    git -c user.name=CI -c user.email=ci@example.invalid commit --quiet --all -m "$next_version"
    mapfile -t packing < <(package_workflows)
    run_workflows "${packing[@]}"
    HALLO_REPOSITORY_URL=https://example.org/hallo HALLO_REPOSITORY_BASE=$at/checkout/build/repository \
        cmake --workflow --preset repository \
        >build/logs/repository.log 2>&1 || { cat build/logs/repository.log && exit 1; }
    mkdir -p "$scratch/repository"
    cp -a "$at/checkout/build/repository" "$scratch/repository/$version"
    cp -a build/repository "$scratch/repository/$next_version"
    gpg --batch --armor --export "$fingerprint" >"$scratch/repository/key.asc"
    printf '%s\n' "$fingerprint" >"$scratch/repository/fingerprint"
    echo "the repository of $version, and of $next_version added to it, signed with $fingerprint"
}
for algorithm in ed25519 rsa3072; do
    beside "signed-$algorithm" signed_release "$algorithm"
done
await signed-ed25519 signed-rsa3072
