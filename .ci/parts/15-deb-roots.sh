part "the .deb in Debian 11 and Debian 13 roots"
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
# A root of the suite alone, from the mirror of this machine's own apt
# sources (not the security archive, which is not reachable here for every
# machine): the .deb installed with apt, run, and removed again.
mirror=$(cmake -P cmake/scripts/fetch-sysroots.cmake -- mirror)
in_debian_root() {
    local suite=$1 arch=$2 deb=$3 out=$scratch/root-$1-$2
    mkdir -p "$out"
    mmdebstrap --mode=root --variant=apt --architectures="$arch" \
        --customize-hook="copy-in $deb /tmp" \
        --customize-hook="chroot \"\$1\" apt-get install -y /tmp/$(basename "$deb")" \
        --customize-hook='chroot "$1" sh -c "hallo >/tmp/stdout 2>/tmp/stderr; echo \$? >/tmp/status"' \
        --customize-hook='chroot "$1" apt-get remove -y hallo' \
        --customize-hook='chroot "$1" sh -c "! command -v hallo"' \
        --customize-hook="copy-out /tmp/stdout /tmp/stderr /tmp/status $out" \
        "$suite" /dev/null \
        "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main"
    if ! cmp -s "$out/stdout" tests/expected/report.txt || [ -s "$out/stderr" ] ||
        [ "$(cat "$out/status")" != 1 ]; then
        echo "$(basename "$deb") in Debian $suite ($arch): status $(cat "$out/status"), and wrote:" >&2
        od -c "$out/stdout" >&2
        cat "$out/stderr" >&2
        exit 1
    fi
    echo "$(basename "$deb") installed, ran (the report, and status 1) and went again in Debian $suite ($arch)"
}
# This machine's .deb in Debian 11 and 13, and in Debian 11 that of the first
# machine of the rows that this one runs only under qemu: the three roots at
# once, as each spends most of its time on the mirror.
emulated=$(cmake -P cmake/scripts/machines.cmake -- column debian | grep -vx -e amd64 -e i386 | head -n 1)
beside debian-bullseye-amd64 in_debian_root bullseye amd64 "$top/build/packages/hallo_${version}_amd64.deb"
beside "debian-bullseye-$emulated" in_debian_root bullseye "$emulated" \
    "$top/build/packages/hallo_${version}_${emulated}.deb"
beside debian-trixie-amd64 in_debian_root trixie amd64 "$top/build/packages/hallo_${version}_amd64.deb"
await debian-bullseye-amd64 "debian-bullseye-$emulated" debian-trixie-amd64
