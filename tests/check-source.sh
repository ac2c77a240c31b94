#!/bin/bash
# check-source.sh CHECK TARBALL ARG...: one property of the source tarball,
# NAME-VERSION.tar.gz, and of what the distributions' own tools make of it.
#
#   contents STATE        one folder NAME-VERSION/, every entry root's, with
#                         the RPM recipe at its top and, in
#                         packaging/source-commit, the commit that the build's
#                         record STATE names; nothing that only CI needs
#   lint-recipe CONFIG      rpmlint, told what CONFIG (tests/rpmlint.toml)
#                         tells it, has nothing to say of the recipe
#   build-ta OUT          rpmbuild -ta builds, tests and packs it: the binary
#                         RPM lands in OUT
#   rebuild SRPM OUT      rpmbuild --rebuild of the source RPM SRPM does too
#
# Debian's rpm has no database of Debian's packages, so that the recipe's
# BuildRequires are not met there, though the tools are installed: rpmbuild
# runs with --nodeps. Its folders are a short one under /tmp, as rpm writes
# them into shell scripts.
set -eu
check=$1 tarball=$2
shift 2
here=$(dirname "$0")

work=$(mktemp -d /tmp/hallo-source.XXXXXXXX)
trap 'rm -rf "$work"' EXIT

. "$here/expect.sh"

top=$(basename "$tarball" .tar.gz)
rpmbuild_in_work() {
    HOME=$work rpmbuild --nodeps --quiet --define "_topdir $work/top" "$@"
}
# The one binary RPM that rpmbuild made, into OUT.
keep_rpm() {
    local found
    found=$(find "$work/top/RPMS" -name '*.rpm')
    expect "binary RPMs made" 1 "$(printf '%s\n' "$found" | grep -c .)"
    mkdir -p "$1"
    rm -f "$1"/*.rpm
    cp "$found" "$1/"
}

case $check in
    contents)
        state=$1
        expect "top folders" "$top/" "$(tar -tzf "$tarball" | cut -d/ -f1 | sort -u | sed 's|$|/|')"
        expect "owners" "0/0" "$(tar -tvzf "$tarball" --numeric-owner | awk '{ print $2 }' | sort -u)"
        for left_out in .ci/run .gitignore .gitattributes; do
            if tar -tzf "$tarball" "$top/$left_out" >/dev/null 2>&1; then
                echo "the tarball has $left_out"
                exit 1
            fi
        done
        tar -xOzf "$tarball" "$top/hallo.spec" | grep -qx "Version: *${top##*-}" ||
            { echo "no recipe of version ${top##*-} at the top" && exit 1; }
        commit=$(tar -xOzf "$tarball" "$top/packaging/source-commit" | cut -d' ' -f1)
        expect "the commit in packaging/source-commit" "$(head -n 1 "$state")" "commit $commit"
        ;;
    lint-recipe)
        mkdir "$work/config" "$work/home"
        cp "$1" "$work/config/"
        tar -xOzf "$tarball" "$top/hallo.spec" >"$work/hallo.spec"
        rpmlint_quiet "$work/config" "$work/home" "$work/hallo.spec"
        ;;
    build-ta)
        # rpm writes the tarball's path into shell commands of its own, quotes
        # and all: it is given a copy in the work folder.
        cp "$tarball" "$work/"
        rpmbuild_in_work -ta "$work/$(basename "$tarball")"
        keep_rpm "$1"
        ;;
    rebuild)
        cp "$1" "$work/"
        rpmbuild_in_work --rebuild "$work/$(basename "$1")"
        keep_rpm "$2"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
