#!/bin/bash
# check-repository.sh CHECK ARG...: the package repository, read as apt and
# dnf read it, in folders of the tests' own: apt with its lists, cache and
# configuration in the test's folder (APT_CONFIG, so that none of this
# machine's apt.conf.d takes part), dnf with an install root there. What
# the release key signed is checked with that key alone. REPOSITORY... is
# the command that writes a tree into the folder given last.
#
#   sign-packages FROM DIR NAME...
#                        DIR holds copies of FROM's packages NAME, each with
#                        its SHA-256 file, the RPMs signed with the release
#                        key (HALLO_SIGNING_KEY, of GNUPGHOME)
#   same-bytes DIR REPOSITORY...
#                        made again, in another folder, from another working
#                        folder and time zone, the tree is DIR's bytes; the
#                        signatures, which differ, each verify
#   apt-reads DIR VERSION ARCH...
#                        apt reads the signed tree DIR, has VERSION for each
#                        ARCH, and downloads the very packages of the pool
#   apt-refuses CASE DIR
#                        apt refuses DIR so changed (packages-changed,
#                        other-key, unsigned), with its own error, and has
#                        no version of hallo
#   dnf-reads DIR VERSION ARCH...
#                        dnf, with signature checks on, reads DIR and lists
#                        VERSION for each ARCH
#   apt-reads-trusted DIR VERSION ARCH...
#                        apt refuses the unsigned tree DIR, and reads it,
#                        with VERSION for each ARCH, once its sources say
#                        Trusted: yes
#   dnf-reads-unchecked DIR VERSION ARCH...
#                        dnf refuses the unsigned tree DIR, which has no
#                        key, and reads it once its .repo turns signature
#                        checks off
#   dnf-refuses CASE DIR
#                        dnf refuses DIR so changed (repomd-changed,
#                        other-key, unsigned), with its own error, and
#                        installs nothing
#   old-version DEB VERSION PACKAGES DIR REPOSITORY...
#                        PACKAGES holds DEB as the package of another
#                        VERSION, with its SHA-256 file, as a build of it
#                        packs it; REPOSITORY makes DIR of it
#   keeps-versions DIR VERSIONS REPOSITORY...
#                        REPOSITORY into DIR, apt has hallo's VERSIONS
#                        (spaces between) from it
#   changed-base EDIT MESSAGE BASE DIR REPOSITORY...
#                        with a copy of the tree BASE so changed
#                        (deb-changed, packages-changed, release-changed,
#                        later-date) as the last release's, REPOSITORY into
#                        DIR fails, says MESSAGE and leaves no DIR
#   refuses MESSAGE DIR REPOSITORY...
#                        REPOSITORY into DIR fails, says MESSAGE, and leaves
#                        DIR as it was
set -eu
check=$1
shift

work=$(mktemp -d)
# dnf starts a gpg-agent for each repository's keyring, which outlives it.
cleanup() {
    local keyring
    while IFS= read -r keyring; do
        gpgconf --homedir "$keyring" --kill gpg-agent 2>/dev/null || true
    done < <(find "$work" -type d -name pubring 2>/dev/null)
    rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${GNUPGHOME:-}" ]; then
    export GNUPGHOME=$work/gnupg
    mkdir -m 700 "$GNUPGHOME"
fi

# apt, as whoever runs the tests, with everything of its own in $work/apt:
# sources, lists, cache, an empty dpkg status, no configuration of this
# machine's. apt_sources DIR [LINE...] writes the README's sources for DIR.
# apt's sources and dnf's .repo take no path with spaces: each reads the
# tree through a link of the test's own.
served=$work/served
apt_sources() {
    local dir=$served state=$work/apt
    ln -sfn "$1" "$served"
    shift
    rm -rf "$state"
    mkdir -p "$state/etc/sources.list.d" "$state/etc/apt.conf.d" "$state/etc/preferences.d" \
        "$state/etc/trusted.gpg.d" "$state/lists/partial" "$state/cache/archives/partial" "$state/log"
    : >"$state/status"
    printf 'Dir::Etc::parts "%s/etc/apt.conf.d";\nDir::Etc::main "/dev/null";\n' "$state" >"$state/apt.conf"
    printf '%s\n' 'Types: deb' "URIs: file:$dir/deb" 'Suites: stable' 'Components: main' \
        "Signed-By: $dir/hallo-archive-keyring.gpg" "$@" >"$state/etc/sources.list.d/hallo.sources"
}
apt_run() {
    local tool=$1 state=$work/apt
    shift
    env LC_ALL=C TMPDIR="$work" APT_CONFIG="$state/apt.conf" "$tool" \
        -o Dir::Etc="$state/etc" -o Dir::State::Lists="$state/lists" \
        -o Dir::State::status="$state/status" -o Dir::Cache="$state/cache" -o Dir::Log="$state/log" \
        -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" \
        -o APT::Architecture=amd64 -o APT::Architectures="$apt_architectures" "$@"
}
apt_architectures=amd64
# The versions of hallo:ARCH that apt has, a line each.
apt_versions() {
    apt_run apt-cache madison "hallo:$1" | awk -F'|' '{ gsub(/ /, "", $2); print $2 }'
}

dnf_edit=
# dnf in an install root of its own, with a configuration of its own: none
# of this machine's repositories, and a repository that fails fails dnf.
# dnf keeps a user's cache in /var/tmp, whatever its configuration says,
# unless the user is root: a user runs it as root of a user namespace.
as_root=()
[ "$(id -u)" = 0 ] || as_root=(unshare --user --map-root-user)
dnf_run() {
    local dir=$served root=$work/dnf
    ln -sfn "$1" "$served"
    shift
    mkdir -p "$root/etc/yum.repos.d"
    sed -e "s|REPOSITORY|file://$dir|" -e "$dnf_edit" "$dir/rpm/hallo.repo" >"$root/etc/yum.repos.d/hallo.repo"
    printf '[main]\nskip_if_unavailable=False\nreposdir=%s\ncachedir=%s\nlogdir=%s\npersistdir=%s\n' \
        "$root/etc/yum.repos.d" "$root/cache" "$root/log" "$root/persist" >"$root/dnf.conf"
    "${as_root[@]}" env LC_ALL=C HOME="$work" dnf --quiet --config="$root/dnf.conf" --installroot="$root" \
        --setopt=reposdir="$root/etc/yum.repos.d" --releasever=1 --assumeyes "$@"
}

# apt has hallo VERSION for each ARCH, and nothing else.
apt_has() {
    local version=$1 arch found
    shift
    for arch; do
        found=$(apt_versions "$arch")
        [ "$found" = "$version" ] || { echo "apt has hallo:$arch $found, not $version" && exit 1; }
    done
}
# dnf reads DIR, and has hallo VERSION for each ARCH.
dnf_has() {
    local dir=$1 version=$2 arch
    shift 2
    for arch; do
        dnf_run "$dir" --forcearch="$arch" repoquery --arch="$arch" --queryformat '%{name}-%{version}-%{release}.%{arch}' \
            hallo >"$work/out" 2>&1 || { cat "$work/out" && exit 1; }
        grep -qxF "hallo-$version-1.$arch" "$work/out" ||
            { cat "$work/out" && echo "dnf has no hallo-$version-1.$arch" && exit 1; }
    done
}
# Signs with the tests' other key, not the release key.
sign_other() {
    gpg --batch --quiet --yes --local-user hallo-other@example.invalid "$@"
}

# Runs a command that must fail; what it said goes to $work/out.
must_fail() {
    if "$@" >"$work/out" 2>&1; then
        cat "$work/out"
        echo "it succeeded"
        exit 1
    fi
}
# What it said has a line that matches the extended regular expression.
said_has() {
    grep -qE -- "$1" "$work/out" || { cat "$work/out" && echo "it said nothing like: $1" && exit 1; }
}
# What it said, its lines joined as CMake wraps a message, has MESSAGE.
said_folded() {
    tr -s ' \n' '  ' <"$work/out" | grep -qF -- "$1" ||
        { cat "$work/out" && echo "it did not say: $1" && exit 1; }
}

# The files of a tree, each with its SHA-256, but the signatures.
signatures='deb/dists/stable/InRelease|deb/dists/stable/Release.gpg|rpm/repodata/repomd.xml.asc'
unsigned_sums() {
    (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort | grep -vxE "$signatures" |
        xargs -d '\n' sha256sum)
}
verify() {
    gpgv --keyring "$1/hallo-archive-keyring.gpg" "${@:2}" 2>"$work/gpgv.log" ||
        { cat "$work/gpgv.log" && echo "${*: -1}: no good signature by the release key" && exit 1; }
}

case $check in
    sign-packages)
        from=$1 dir=$2
        shift 2
        rm -rf "$dir"
        mkdir -p "$dir"
        for name; do
            cp "$from/$name" "$dir/"
            case $name in
                *.rpm)
                    # rpm reads a path as a pattern: the name alone.
                    (cd "$dir" && rpmsign --addsign --define "_gpg_name $HALLO_SIGNING_KEY" \
                        --define "__gpg $(command -v gpg)" "$name" >/dev/null)
                    ;;
            esac
            (cd "$dir" && sha256sum "$name" >"$name.sha256")
        done
        ;;
    same-bytes)
        dir=$1
        shift
        again=$dir-again
        rm -rf "$again"
        (cd / && TZ=Pacific/Kiritimati "$@" "$again")
        diff <(unsigned_sums "$dir") <(unsigned_sums "$again")
        for tree in "$dir" "$again"; do
            [ ! -e "$tree/hallo-archive-keyring.gpg" ] || {
                verify "$tree" "$tree/deb/dists/stable/InRelease"
                verify "$tree" "$tree/deb/dists/stable/Release.gpg" "$tree/deb/dists/stable/Release"
                verify "$tree" "$tree/rpm/repodata/repomd.xml.asc" "$tree/rpm/repodata/repomd.xml"
            }
        done
        rm -rf "$again"
        echo "made again, the same bytes: $(unsigned_sums "$dir" | wc -l) files"
        ;;
    apt-reads)
        dir=$1 version=$2
        shift 2
        apt_architectures=$(IFS=, && echo "$*")
        apt_sources "$dir"
        apt_run apt-get update >"$work/out" 2>&1 || { cat "$work/out" && exit 1; }
        ! grep -q '^[WE]:' "$work/out" || { cat "$work/out" && echo "apt-get update warned" && exit 1; }
        apt_has "$version" "$@"
        for arch; do
            (cd "$work" && apt_run apt-get download "hallo:$arch" >/dev/null)
            cmp "$work/hallo_${version}_$arch.deb" "$dir/deb/pool/main/h/hallo/hallo_${version}_$arch.deb"
        done
        echo "apt reads the signed tree: hallo $version for $*"
        ;;
    apt-refuses)
        case=$1 dir=$2
        copy=$work/tree
        cp -a "$dir" "$copy"
        lists=$copy/deb/dists/stable
        case $case in
            packages-changed)
                # A changed byte in every form of one Packages, as a mirror
                # that corrupts a file corrupts what it serves.
                packages=$lists/main/binary-amd64/Packages
                sed -i '1s/^Package: hallo$/Package: hallO/' "$packages"
                gzip -9n <"$packages" >"$packages.gz"
                expected="Hash Sum mismatch"
                ;;
            other-key)
                sign_other --clearsign --output "$lists/InRelease" "$lists/Release"
                sign_other --armor --detach-sign --output "$lists/Release.gpg" "$lists/Release"
                # apt 2 has gpgv say it, apt 3 sqv.
                expected="NO_PUBKEY [0-9A-F]+|Missing key [0-9A-F]+, which is needed to verify signature"
                ;;
            unsigned)
                rm "$lists/InRelease" "$lists/Release.gpg"
                expected="is not signed"
                ;;
            *) echo "no such case: $case" && exit 2 ;;
        esac
        apt_sources "$copy"
        must_fail apt_run apt-get --error-on=any update
        said_has "$expected"
        found=$(apt_versions amd64)
        [ -z "$found" ] || { cat "$work/out" && echo "apt has hallo $found all the same" && exit 1; }
        echo "apt refuses it: $(grep -m1 -E -- "$expected" "$work/out")"
        ;;
    dnf-reads)
        dir=$1 version=$2
        shift 2
        dnf_has "$dir" "$version" "$@"
        echo "dnf reads the signed tree: hallo $version for $*"
        ;;
    dnf-refuses)
        case=$1 dir=$2
        copy=$work/tree
        cp -a "$dir" "$copy"
        repodata=$copy/rpm/repodata
        case $case in
            repomd-changed)
                sed -i 's|<revision>|<revision>1|' "$repodata/repomd.xml"
                expected="Bad GPG signature"
                ;;
            other-key)
                sign_other --armor --detach-sign --output "$repodata/repomd.xml.asc" "$repodata/repomd.xml"
                expected="Bad GPG signature"
                ;;
            unsigned)
                rm "$repodata/repomd.xml.asc"
                expected="repomd.xml.asc"
                ;;
            *) echo "no such case: $case" && exit 2 ;;
        esac
        must_fail dnf_run "$copy" install hallo
        said_has "$expected"
        # Debian's rpm keeps its database under HOME, in the root too.
        ! "${as_root[@]}" env HOME="$work" rpm --root "$work/dnf" --quiet -q hallo || { echo "dnf installed hallo all the same" && exit 1; }
        echo "dnf refuses it: $(grep -m1 -E -- "$expected" "$work/out")"
        ;;
    old-version)
        deb=$1 version=$2 dir=$3 tree=$4
        shift 4
        rm -rf "$dir" "$tree"
        mkdir -p "$dir"
        dpkg-deb --raw-extract "$deb" "$work/old"
        sed -i "s/^Version: .*/Version: $version/" "$work/old/DEBIAN/control"
        name=$(basename "$deb" | sed "s/^hallo_[^_]*_/hallo_${version}_/")
        dpkg-deb --root-owner-group -Zgzip --build "$work/old" "$dir/$name" >/dev/null
        (cd "$dir" && sha256sum "$name" >"$name.sha256")
        "$@" "$dir" "$tree"
        ;;
    keeps-versions)
        dir=$1 versions=$2
        shift 2
        "$@" "$dir" >"$work/out" 2>&1 || { cat "$work/out" && exit 1; }
        apt_sources "$dir"
        apt_run apt-get update >"$work/out" 2>&1 || { cat "$work/out" && exit 1; }
        found=$(apt_versions amd64 | LC_ALL=C sort | paste -sd ' ')
        [ "$found" = "$versions" ] || { echo "apt has hallo $found, not $versions" && exit 1; }
        echo "apt has hallo $found"
        ;;
    apt-reads-trusted)
        dir=$1 version=$2
        shift 2
        apt_architectures=$(IFS=, && echo "$*")
        apt_sources "$dir"
        must_fail apt_run apt-get --error-on=any update
        said_has "is not signed"
        apt_sources "$dir" 'Trusted: yes'
        apt_run apt-get --error-on=any update >"$work/out" 2>&1 || { cat "$work/out" && exit 1; }
        apt_has "$version" "$@"
        echo "apt refuses the unsigned tree, and reads it with Trusted: yes: hallo $version for $*"
        ;;
    dnf-reads-unchecked)
        dir=$1 version=$2
        shift 2
        must_fail dnf_run "$dir" repoquery hallo
        said_has "Failed to retrieve GPG key for repo 'hallo'"
        dnf_edit='s/^\(repo_\)\{0,1\}gpgcheck=1$/\1gpgcheck=0/'
        dnf_has "$dir" "$version" "$@"
        echo "dnf refuses the unsigned tree, and reads it with its checks off: hallo $version for $*"
        ;;
    changed-base)
        edit=$1 message=$2 base=$3 dir=$4
        shift 4
        cp -a "$base" "$work/base"
        lists=$work/base/deb/dists/stable
        case $edit in
            deb-changed) printf x >>"$(find "$work/base/deb/pool" -name '*.deb' | head -n 1)" ;;
            packages-changed) printf '\n' >>"$lists/main/binary-amd64/Packages" ;;
            release-changed) sed -i 's/^Label: .*/Label: changed/' "$lists/Release" ;;
            later-date) sed -i 's/^Date: .*/Date: Sat, 01 Jan 2037 00:00:00 UTC/' "$lists/Release" ;;
            *) echo "no such edit: $edit" && exit 2 ;;
        esac
        rm -rf "$dir"
        must_fail env HALLO_REPOSITORY_BASE="$work/base" "$@" "$dir"
        said_folded "$message"
        if [ -e "$dir" ] || [ -e "$dir.new" ]; then
            echo "$dir is left" && exit 1
        fi
        echo "refused: $message"
        ;;
    refuses)
        message=$1 dir=$2
        shift 2
        before=$(unsigned_sums "$dir" 2>/dev/null || true)
        must_fail "$@" "$dir"
        said_folded "$message"
        [ "$(unsigned_sums "$dir" 2>/dev/null || true)" = "$before" ] || { echo "$dir changed" && exit 1; }
        [ ! -e "$dir.new" ] || { echo "$dir.new is left" && exit 1; }
        echo "refused: $message"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
