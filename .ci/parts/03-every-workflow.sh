#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "every workflow, as root"
# A clean slate, so every preset configures from scratch.
rm -rf build
dpkg_log_lines=0
[ ! -e /var/log/dpkg.log ] || dpkg_log_lines=$(wc -l </var/log/dpkg.log)
run_workflows "${workflows[@]}"
# The README's test command is one of them, run as a newcomer runs it.
readme_has 'cmake --workflow --preset test'

# The tests linted and checked each Debian and RPM package in a folder of
# their own; those are the very ones packed for release.
for package in build/packages/*.deb build/packages/*.rpm; do
    case $package in *.src.rpm) continue ;; esac
    cmp "$package" build/*/tests/packed/"$(basename "$package")"
done
# And they installed nothing onto this machine: dpkg has not seen hallo.
if grep -q '^Package: hallo$' /var/lib/dpkg/status ||
    tail -n "+$((dpkg_log_lines + 1))" /var/log/dpkg.log 2>/dev/null | grep -qE ' hallo(:[a-z0-9]+)? '; then
    echo "the tests installed hallo onto this machine" >&2
    exit 1
fi
# The release folder holds the release, and SHA256SUMS lists every file of
# it that has its own SHA-256 file.
(
    cd build/packages
    for file in *; do
        case $file in
            hallo* | SHA256SUMS) ;;
            *) echo "build/packages holds $file, which is no release file" >&2 && exit 1 ;;
        esac
    done
    diff <(printf '%s\n' *.sha256 | sed 's|\.sha256$||' | LC_ALL=C sort) <(awk '{ print $2 }' SHA256SUMS)
)
