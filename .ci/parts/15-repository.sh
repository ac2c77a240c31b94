#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "the package repository in Debian 11, 12 and 13 roots, and with dnf, zypper and rpm: a release and its upgrade"
# Another machine's programs run under qemu-user-static's binfmt handlers,
# whose F flag lets the kernel find qemu inside a root or a container;
# where no systemd has registered them, they are registered here, and
# handlers of the same name without F (qemu-user-binfmt's) give way.
apt_get_install podman skopeo qemu-user-static
apt_get install -y runc docker-registry mmdebstrap
binfmt=/proc/sys/fs/binfmt_misc
mountpoint -q "$binfmt" || mount -t binfmt_misc binfmt_misc "$binfmt"
for conf in /usr/lib/binfmt.d/qemu-*.conf; do
    handler=$binfmt/$(basename "$conf" .conf)
    if [ -e "$handler" ] && ! grep -q '^flags:.*F' "$handler"; then
        echo -1 >"$handler"
    fi
    [ -e "$handler" ] || cat "$conf" >"$binfmt/register"
done
# The repositories that the last part made: the release's, and the next
# release's added to it, both signed with its throwaway key.
trees=$scratch/repository
fingerprint=$(cat "$trees/fingerprint")
# The README's lines that add the repository and install from it, as they
# are, with the repository at /srv/hallo of each root.
for line in 'mkdir -p /etc/apt/keyrings' \
    'curl -fsSL -o /etc/apt/keyrings/hallo.gpg REPOSITORY/hallo-archive-keyring.gpg' \
    'gpg --show-keys /etc/apt/keyrings/hallo.gpg' \
    "printf '%s\n' 'Types: deb' 'URIs: REPOSITORY/deb' 'Suites: stable' 'Components: main' 'Signed-By: /etc/apt/keyrings/hallo.gpg' >/etc/apt/sources.list.d/hallo.sources" \
    'apt-get update' 'apt-get install hallo'; do
    readme_has "$line"
    printf '%s\n' "${line//REPOSITORY/file:///srv/hallo}"
done >"$scratch/add-repository.sh"
# A root of the suite alone, from the mirror of this machine's own apt
# sources (not the security archive, which is not reachable here for every
# machine), with curl and gpg, as the README's lines run them: the release
# installed from the repository, upgraded, and purged
# (.ci/upgrade-in-root.sh).
mirror=$(cmake -P cmake/scripts/fetch-sysroots.cmake -- mirror)
# shellcheck disable=SC2016 # a hook's own $1, the root
in_debian_root() {
    local suite=$1 arch=$2
    mmdebstrap --mode=root --variant=apt --architectures="$arch" --include=curl,gnupg \
        --customize-hook='mkdir -p "$1/srv"' \
        --customize-hook="copy-in $trees /srv" \
        --customize-hook="copy-in $scratch/add-repository.sh $top/.ci/upgrade-in-root.sh $top/tests/expected/report.txt /tmp" \
        --customize-hook="chroot \"\$1\" bash /tmp/upgrade-in-root.sh $version $next_version $fingerprint" \
        "$suite" /dev/null \
        "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main"
    echo "Debian $suite ($arch): hallo $version from the repository as the README adds it, upgraded to $next_version, purged"
}
# The roots at once, as each spends most of its time on the mirror: amd64 in
# Debian 11, 12 and 13, and the first machine of the rows that this one runs
# only under qemu in Debian 12.
for suite in bullseye bookworm trixie; do
    beside "debian-$suite-amd64" in_debian_root "$suite" amd64
done
beside "debian-bookworm-$emulated" in_debian_root bookworm "$emulated"

# The RPM side, on this machine, each tool with a root and a configuration
# of its own: dnf and zypper read the repository with signature checks on,
# and list both releases for x86-64 and for the emulated machine; rpm
# upgrades the first to the next in a root, and leaves only the next's
# files. Their messages are read in one locale.
export LC_ALL=C.UTF-8
apt_get install -y zypper
# The emulated machine's RPM architecture, from its row.
rpm_arch=$(paste <(cmake -P cmake/scripts/machines.cmake -- column debian) \
    <(cmake -P cmake/scripts/machines.cmake -- column rpm) | awk -v debian="$emulated" '$1 == debian { print $2 }')
tree=$trees/$next_version/rpm
sed "s|https://example.org/hallo|file://$trees/$next_version|" "$tree/hallo.repo" >"$scratch/hallo.repo"
for arch in x86_64 "$rpm_arch"; do
    root=$scratch/dnf-$arch
    mkdir -p "$root/repos"
    cp "$scratch/hallo.repo" "$root/repos/"
    printf '[main]\nskip_if_unavailable=False\nreposdir=%s\ncachedir=%s\n' "$root/repos" "$root/cache" >"$root/dnf.conf"
    found=$(HOME=$root dnf --quiet --assumeyes --config="$root/dnf.conf" --installroot="$root" \
        --setopt=reposdir="$root/repos" --releasever=1 --forcearch="$arch" \
        repoquery --arch="$arch" --queryformat '%{version}' hallo | LC_ALL=C sort | paste -sd ' ')
    [ "$found" = "$version $next_version" ] || { echo "dnf has hallo $found for $arch" >&2 && exit 1; }
    # zypper as the README shows it: the key whose fingerprint was checked
    # imported into rpm's database, not the one the repository offers, and
    # every package's signature checked too. It lists what the machine
    # runs: i686 beside x86_64.
    root=$scratch/zypper-$arch
    mkdir -p "$root"
    printf '[main]\narch = %s\n' "$arch" >"$root.conf"
    zypp() {
        HOME=$root ZYPP_CONF=$root.conf ZYPP_LOGFILE=$root.log ZYPPTMPDIR=$root.tmp \
            zypper --root "$root" --non-interactive "$@"
    }
    mkdir -p "$root.tmp"
    readme_has 'zypper addrepo --gpgcheck-strict REPOSITORY/rpm hallo'
    zypp addrepo --gpgcheck-strict "file://$tree" hallo >/dev/null
    readme_has 'zypper refresh hallo'
    ! zypp refresh hallo >"$scratch/zypper.log" 2>&1 || { cat "$scratch/zypper.log" >&2 && exit 1; }
    readme_has 'rpm --import hallo-release-key.asc'
    HOME=$root rpm --root "$root" --import "$trees/key.asc"
    zypp refresh hallo >"$scratch/zypper.log" 2>&1 || { cat "$scratch/zypper.log" >&2 && exit 1; }
    found=$(zypp search --details --match-exact hallo | awk -F'|' -v arch="$arch" '{ gsub(/ /, "") } $2 == "hallo" && $5 == arch { print $4 }' |
        LC_ALL=C sort | paste -sd ' ')
    [ "$found" = "$version-1 $next_version-1" ] || { echo "zypper has hallo $found for $arch" >&2 && exit 1; }
done
# dnf leaves a gpg-agent running for each repository's keyring.
while IFS= read -r keyring; do
    gpgconf --homedir "$keyring" --kill gpg-agent
done < <(find "$scratch"/dnf-* -type d -name pubring)
echo "dnf and zypper, signature checks on, have hallo $version and $next_version for x86_64 and $rpm_arch"

root=$scratch/rpm-root
mkdir -p "$root"
rpmkeys --root "$root" --import "$trees/key.asc"
rpm_in_root() {
    rpm --root "$root" --define '_pkgverify_level all' --nodeps "$@"
}
rpm_files() {
    rpm --root "$root" -ql hallo | while IFS= read -r file; do
        [ -d "$root$file" ] || echo "$file"
    done | LC_ALL=C sort
}
rpm_in_root -i "$tree/packages/hallo-$version-1.x86_64.rpm"
rpm_files >"$scratch/first.list"
rpm_in_root -U "$tree/packages/hallo-$next_version-1.x86_64.rpm"
[ "$(rpm --root "$root" -q hallo)" = "hallo-$next_version-1.x86_64" ] || { echo "rpm -U left $(rpm --root "$root" -q hallo)" >&2 && exit 1; }
rpm --root "$root" --nodeps -V hallo || { echo "a file of hallo $next_version is not the package's" >&2 && exit 1; }
rpm_files >"$scratch/next.list"
while IFS= read -r file; do
    [ ! -e "$root$file" ] || { echo "$file of $version is left after rpm -U" >&2 && exit 1; }
done < <(comm -23 "$scratch/first.list" "$scratch/next.list")
# An older package is refused unless asked for.
if rpm_in_root -U "$tree/packages/hallo-$version-1.x86_64.rpm" >"$scratch/rpm.log" 2>&1 ||
    ! grep -q 'which is newer than' "$scratch/rpm.log"; then
    cat "$scratch/rpm.log" >&2 && echo "rpm -U went back to $version" >&2 && exit 1
fi
rpm_in_root -e hallo
while IFS= read -r file; do
    [ ! -e "$root$file" ] || { echo "$file is left after rpm -e" >&2 && exit 1; }
done <"$scratch/next.list"
echo "rpm: hallo $version upgraded to $next_version in a root, no file of $version left, going back refused, erased"
unset LC_ALL

await debian-bullseye-amd64 debian-bookworm-amd64 debian-trixie-amd64 "debian-bookworm-$emulated"
