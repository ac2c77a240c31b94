#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "the native Debian package, installed onto this machine"
# Last, onto this machine, as the README shows a user: install the native
# package, run it, find its manual page, check launchers with its checker,
# remove and purge it, and nothing of it is left. The README's lines are
# single-quoted: run as they are.
# shellcheck disable=SC2016
(
    cd build/packages
    files=$(dpkg-deb -c "hallo_${version}_amd64.deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $NF); print $NF }')
    as_readme_shows 'apt install ./hallo_'"$version"'_amd64.deb'
    report=$(as_readme_shows 'hallo; echo " [status $?]"')
    [ "$report" = "$(cat "$top/tests/expected/report.txt") [status 1]" ] ||
        { echo "hallo from PATH wrote: $report" >&2 && exit 1; }
    page=$(as_readme_shows 'man -w hallo')
    [ "$page" = /usr/share/man/man1/hallo.1.gz ] || { echo "man -w hallo: $page" >&2 && exit 1; }
    # The installed checker, as the README shows it: of the program, of
    # another machine's under qemu, and of the Windows one under Wine, with
    # its server started first and a prefix of its own. Each passes every
    # case; its verdicts' last line tells.
    checked() {
        as_readme_shows "$1" >"$scratch/check.tap" || { cat "$scratch/check.tap" >&2 && exit 1; }
        tail -n 1 "$scratch/check.tap"
    }
    checked 'hallo-check -- hallo'
    cd "$scratch"
    tar -xzf "$top/build/packages/hallo-${version}-linux-aarch64.tar.gz"
    (
        cd "hallo-${version}-linux-aarch64/bin"
        checked 'hallo-check -- qemu-aarch64 -L /usr/aarch64-linux-gnu ./hallo'
    )
    cmake -E tar xf "$top/build/packages/hallo-${version}-windows-x86_64.zip"
    (
        cd "hallo-${version}-windows-x86_64/bin"
        export HOME=$scratch/wine-home
        as_readme_shows 'mkdir -p "$HOME/.wine" && wineserver --persistent=60 && wineboot --init' \
            >"$scratch/wine.log" 2>&1 || { cat "$scratch/wine.log" >&2 && exit 1; }
        checked 'hallo-check --platform windows --expect wine -- env WINEPREFIX="$HOME/.wine" wine hallo.exe'
        wineserver --kill
    )
    cd "$top/build/packages"
    # apt asks before it removes anything; the user answers yes.
    as_readme_shows 'apt remove hallo' <<<y
    as_readme_shows 'dpkg --purge hallo'
    for file in $files /usr/share/doc/hallo; do
        [ ! -e "$file" ] || { echo "$file is left after the purge" >&2 && exit 1; }
    done
    ! dpkg-query --show hallo 2>/dev/null || { echo "dpkg still knows hallo" >&2 && exit 1; }
    echo "hallo_${version}_amd64.deb installed, ran, and is gone again"
)
