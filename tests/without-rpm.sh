#!/bin/bash
# without-rpm.sh DIR PACKED CONFIG CONFIGURE...: a builder without rpmbuild
# configures with -DHALLO_RPM=OFF. CONFIGURE, this build's own configure but
# for that option (its first word CMake), makes a build of its own in DIR,
# packed by the same CMake: what it packs is the packages PACKED holds less
# the RPM, the same bytes.
set -eu
export LC_ALL=C
dir=$1 packed=$2 config=$3
shift 3
rm -rf "$dir"
if ! "$@" -B "$dir/build" "-DHALLO_PACKAGE_DIRECTORY=$dir/packages" >"$dir.log" 2>&1 ||
    ! "$1" --build "$dir/build" --target packages --config "$config" >>"$dir.log" 2>&1; then
    cat "$dir.log" && exit 1
fi

. "$(dirname "$0")/expect.sh"
# (PACKED may hold SHA256SUMS too, which a test of checksums writes there.)
expect "what is packed" "$(cd "$packed" && printf '%s\n' hallo* | grep -v '\.rpm')" "$(ls "$dir/packages")"
for file in "$dir"/packages/*; do
    cmp "$file" "$packed/$(basename "$file")"
done
echo "packed without the RPM: $(cd "$dir/packages" && printf '%s ' *)"
