#!/bin/bash
# check-oci.sh CHECK ARCHIVE NAME VERSION STATE SUMMARY ARG...: one property
# of the container image ARCHIVE, an OCI image layout in a tar, named
# NAME:VERSION, made from what the build's record STATE names
# (cmake/source-state.cmake), which describes itself as SUMMARY.
#
#   index LICENSES PLATFORMS DATE...
#                          the layout holds one index, named NAME:VERSION,
#                          of an image for each of the PLATFORMS (one word,
#                          separated by spaces), in that order, annotated as
#                          below for all the LICENSES in it; every blob is
#                          what its name says; and Docker's manifest.json
#                          names the first platform's image NAME:VERSION
#   platform PLATFORM LICENSES HEADER MAX LICENSE RUNTIME NOTICE USER DATE...
#                          that platform's image: one layer, with /hallo, a
#                          static program with the ELF HEADER, the program's
#                          LICENSE and its C RUNTIME's NOTICE, at most MAX
#                          bytes compressed (- for no bound); its entry
#                          point, labels, USER (UID:GID, not root) and
#                          working folder (/), and nothing else
# Each is dated by what the command DATE prints, and annotated with its
# title, description, version, date, commit and LICENSES (an SPDX
# expression), none of them empty.
set -eu
check=$1 archive=$2 name=$3 version=$4 state=$5 summary=$6
shift 6
here=$(dirname "$0")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xf "$archive" -C "$work"
layout=$work

. "$here/expect.sh"
blob() {
    printf '%s/blobs/%s' "$layout" "${1/://}"
}
# The image index that the name names.
index=$(blob "$(jq -r '.manifests[0].digest' "$layout/index.json")")
platforms() {
    jq -r '.manifests[].platform | "\(.os)/\(.architecture)" + (if .variant then "/\(.variant)" else "" end)' "$index"
}
# The platform an image's configuration names.
platform_of() {
    jq -r '"\(.os)/\(.architecture)" + (if .variant then "/\(.variant)" else "" end)' "$1"
}
commit=$(sed -n '1s/^commit //p' "$state")
# The annotations of a manifest or an index, KEY=VALUE, sorted: those every
# image has, and the date and licences given.
expected_annotations() {
    {
        printf 'org.opencontainers.image.%s\n' "title=$name" "version=$version" "created=$1" \
            "licenses=$2" "description=$summary"
        [ -z "$commit" ] || printf 'org.opencontainers.image.revision=%s\n' "$commit"
    } | LC_ALL=C sort
}
annotations_of() {
    jq -r '.annotations // {} | to_entries[] | "\(.key)=\(.value)"' "$1" | LC_ALL=C sort
}
no_empty_annotation() {
    expect "empty annotations in $2" "" "$(jq -r '.annotations // {} | to_entries[] | select(.value == "") | .key' "$1")"
    [ -n "$(jq -r '.annotations["org.opencontainers.image.description"] // ""' "$1")" ] ||
        { echo "$2 has no description" && exit 1; }
}

case $check in
    index)
        licenses=$1 platforms=$2
        shift 2
        created=$(date -u -d "@$("$@")" +%Y-%m-%dT%H:%M:%SZ)
        expect "layout version" 1.0.0 "$(jq -r .imageLayoutVersion "$layout/oci-layout")"
        expect "what index.json holds: kind, name" \
            "application/vnd.oci.image.index.v1+json $name:$version" \
            "$(jq -r '.manifests[] | "\(.mediaType) \(.annotations["org.opencontainers.image.ref.name"])"' \
                "$layout/index.json" | paste -sd ' ')"
        expect "platforms, in order" "$platforms" "$(platforms | paste -sd ' ')"
        no_empty_annotation "$index" "the index"
        expect "the index's annotations" "$(expected_annotations "$created" "$licenses")" \
            "$(annotations_of "$index")"
        expect "owners and modes of the archive's entries" "-rw-r--r-- 0/0 drwxr-xr-x 0/0" \
            "$(tar -tvf "$archive" --numeric-owner | awk '{ print $1, $2 }' | sort -u | paste -sd ' ')"
        for file in "$layout"/blobs/sha256/*; do
            expect "digest of $(basename "$file")" "$(basename "$file")" "$(sha256sum <"$file" | cut -d' ' -f1)"
        done
        # What docker load reads, and checks as it loads: one image, named
        # as the index is, whose configuration is the first platform's, and
        # its layers, whose uncompressed digests that configuration names.
        docker=$layout/manifest.json
        expect "the images of Docker's manifest.json, and their names" "1 $name:$version" \
            "$(jq -r '"\(length) \(.[0].RepoTags | join(" "))"' "$docker")"
        docker_config=$layout/$(jq -r '.[0].Config' "$docker")
        expect "the configuration of Docker's image" \
            "$(jq -r .config.digest "$(blob "$(jq -r '.manifests[0].digest' "$index")")")" \
            "sha256:$(sha256sum <"$docker_config" | cut -d' ' -f1)"
        expect "the platform of Docker's image" "${platforms%% *}" "$(platform_of "$docker_config")"
        expect "the uncompressed digests of Docker's image's layers" \
            "$(jq -r '.rootfs.diff_ids[]' "$docker_config")" \
            "$(jq -r '.[0].Layers[]' "$docker" | while read -r path; do
                echo "sha256:$(gzip -dc "$layout/$path" | sha256sum | cut -d' ' -f1)"
            done)"
        ;;
    platform)
        platform=$1 licenses=$2 header=$3 max=$4 license=$5 runtime=$6 notice=$7 user=$8
        shift 8
        date=$("$@")
        created=$(date -u -d "@$date" +%Y-%m-%dT%H:%M:%SZ)
        manifest=$(blob "$(jq -r --argjson n "$(platforms | grep -nxF "$platform" | cut -d: -f1)" \
            '.manifests[$n - 1].digest' "$index")")
        config=$(blob "$(jq -r .config.digest "$manifest")")
        expect "the layers, by kind" application/vnd.oci.image.layer.v1.tar+gzip \
            "$(jq -r '.layers[].mediaType' "$manifest" | paste -sd ' ')"
        no_empty_annotation "$manifest" "the manifest"
        expect "the manifest's annotations" "$(expected_annotations "$created" "$licenses")" \
            "$(annotations_of "$manifest")"
        expect "the platform its configuration names" "$platform" "$(platform_of "$config")"
        expect "the configuration's own entries" "Entrypoint Labels User WorkingDir" \
            "$(jq -r '.config | keys[]' "$config" | paste -sd ' ')"
        expect "entry point" '["/hallo"]' "$(jq -c .config.Entrypoint "$config")"
        expect "working folder" / "$(jq -r .config.WorkingDir "$config")"
        # As numbers: FROM scratch has no /etc/passwd to look a name up in.
        if ! [[ $user =~ ^[0-9]+:[0-9]+$ && $user != 0:* && $user != *:0 ]]; then
            echo "the image is to run as $user: not a UID:GID of which neither is root's" && exit 1
        fi
        expect "user" "$user" "$(jq -r .config.User "$config")"
        expect "labels" \
            "{\"org.opencontainers.image.licenses\":\"$licenses\",\"org.opencontainers.image.version\":\"$version\"}" \
            "$(jq -cS .config.Labels "$config")"
        expect "history" null "$(jq -c .history "$config")"
        expect "created" "$created" "$(jq -r .created "$config")"

        layer=$(blob "$(jq -r '.layers[0].digest' "$manifest")")
        size=$(wc -c <"$layer")
        echo "the layer: $size bytes"
        if [ "$max" != - ] && [ "$size" -gt "$max" ]; then
            echo "the layer is more than $max bytes"
            exit 1
        fi
        expect "the layer's uncompressed digest" "$(jq -r '.rootfs.diff_ids[0]' "$config")" \
            "sha256:$(gzip -dc "$layer" | sha256sum | cut -d' ' -f1)"
        when=$(date -u -d "@$date" '+%Y-%m-%d %H:%M')
        # In the order of their names.
        expect "the layer's entries: mode, owner, time, name" \
            "$(printf -- "%s 0/0 $when %s\n" -rwxr-xr-x hallo drwxr-xr-x usr/ drwxr-xr-x usr/share/ \
                drwxr-xr-x usr/share/licenses/ drwxr-xr-x "usr/share/licenses/$name/" \
                -rw-r--r-- "usr/share/licenses/$name/LICENSE" drwxr-xr-x "usr/share/licenses/$runtime/" \
                -rw-r--r-- "usr/share/licenses/$runtime/copyright" | LC_ALL=C sort -t ' ' -k 5)" \
            "$(TZ=UTC0 tar -tvzf "$layer" --numeric-owner | awk '{ print $1, $2, $4, $5, $6 }')"
        tar -xzf "$layer" -C "$work" hallo usr
        cmp "$license" "$work/usr/share/licenses/$name/LICENSE"
        cmp "$notice" "$work/usr/share/licenses/$runtime/copyright"
        bash "$here/check-executable.sh" - header "$work/hallo" "$header"
        bash "$here/check-executable.sh" - elf-static "$work/hallo"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
