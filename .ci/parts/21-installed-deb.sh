part "the native Debian package, installed onto this machine"
# Last, onto this machine, as the README shows a user: install the native
# package, run it, find its manual page, remove and purge it, and nothing of
# it is left.
(
    cd build/packages
    files=$(dpkg-deb -c "hallo_${version}_amd64.deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $NF); print $NF }')
    as_readme_shows 'apt install ./hallo_'"$version"'_amd64.deb'
    report=$(as_readme_shows 'hallo; echo " [status $?]"')
    [ "$report" = "$(cat "$top/tests/expected/report.txt") [status 1]" ] ||
        { echo "hallo from PATH wrote: $report" >&2 && exit 1; }
    page=$(as_readme_shows 'man -w hallo')
    [ "$page" = /usr/share/man/man1/hallo.1.gz ] || { echo "man -w hallo: $page" >&2 && exit 1; }
    # apt asks before it removes anything; the user answers yes.
    as_readme_shows 'apt remove hallo' <<<y
    as_readme_shows 'dpkg --purge hallo'
    for file in $files /usr/share/doc/hallo; do
        [ ! -e "$file" ] || { echo "$file is left after the purge" >&2 && exit 1; }
    done
    ! dpkg-query --show hallo 2>/dev/null || { echo "dpkg still knows hallo" >&2 && exit 1; }
    echo "hallo_${version}_amd64.deb installed, ran, and is gone again"
)
