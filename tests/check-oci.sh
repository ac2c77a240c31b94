#!/bin/bash
# check-oci.sh CHECK ARCHIVE VERSION ARG...: one property of the container
# image ARCHIVE, an OCI image layout in a tar, tagged VERSION.
#
#   index PLATFORM...      the layout holds one index, tagged VERSION, of an
#                          image for each PLATFORM, in that order; every
#                          blob is what its name says
#   platform PLATFORM LICENSE HEADER MAX DATE...
#                          that platform's image: one layer of one file,
#                          /hallo, a static program with the ELF HEADER, of
#                          at most MAX bytes compressed (- for no bound);
#                          its entry point and labels and nothing else,
#                          dated by what the command DATE prints
set -eu
check=$1 archive=$2 version=$3
shift 3
here=$(dirname "$0")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xf "$archive" -C "$work"
layout=$work

. "$(dirname "$0")/expect.sh"
blob() {
    printf '%s/blobs/%s' "$layout" "${1/://}"
}
# The image index that the tag names.
index=$(blob "$(jq -r '.manifests[0].digest' "$layout/index.json")")
platforms() {
    jq -r '.manifests[].platform | "\(.os)/\(.architecture)" + (if .variant then "/\(.variant)" else "" end)' "$index"
}

case $check in
    index)
        expect "layout version" 1.0.0 "$(jq -r .imageLayoutVersion "$layout/oci-layout")"
        expect "what index.json holds: kind, tag" \
            "application/vnd.oci.image.index.v1+json $version" \
            "$(jq -r '.manifests[] | "\(.mediaType) \(.annotations["org.opencontainers.image.ref.name"])"' \
                "$layout/index.json" | paste -sd ' ')"
        expect "platforms, in order" "$*" "$(platforms | paste -sd ' ')"
        expect "owners and modes of the archive's entries" "-rw-r--r-- 0/0 drwxr-xr-x 0/0" \
            "$(tar -tvf "$archive" --numeric-owner | awk '{ print $1, $2 }' | sort -u | paste -sd ' ')"
        for file in "$layout"/blobs/sha256/*; do
            expect "digest of $(basename "$file")" "$(basename "$file")" "$(sha256sum <"$file" | cut -d' ' -f1)"
        done
        ;;
    platform)
        platform=$1 license=$2 header=$3 max=$4
        shift 4
        date=$("$@")
        manifest=$(blob "$(jq -r --argjson n "$(platforms | grep -nxF "$platform" | cut -d: -f1)" \
            '.manifests[$n - 1].digest' "$index")")
        config=$(blob "$(jq -r .config.digest "$manifest")")
        expect "the layers, by kind" application/vnd.oci.image.layer.v1.tar+gzip \
            "$(jq -r '.layers[].mediaType' "$manifest" | paste -sd ' ')"
        expect "the platform its configuration names" "$platform" \
            "$(jq -r '"\(.os)/\(.architecture)" + (if .variant then "/\(.variant)" else "" end)' "$config")"
        expect "the configuration's own entries" "Entrypoint Labels" \
            "$(jq -r '.config | keys[]' "$config" | paste -sd ' ')"
        expect "entry point" '["/hallo"]' "$(jq -c .config.Entrypoint "$config")"
        expect "labels" \
            "{\"org.opencontainers.image.licenses\":\"$license\",\"org.opencontainers.image.version\":\"$version\"}" \
            "$(jq -cS .config.Labels "$config")"
        expect "history" null "$(jq -c .history "$config")"
        expect "created" "$(date -u -d "@$date" +%Y-%m-%dT%H:%M:%SZ)" "$(jq -r .created "$config")"

        layer=$(blob "$(jq -r '.layers[0].digest' "$manifest")")
        size=$(wc -c <"$layer")
        echo "the layer: $size bytes"
        if [ "$max" != - ] && [ "$size" -gt "$max" ]; then
            echo "the layer is more than $max bytes"
            exit 1
        fi
        expect "the layer's uncompressed digest" "$(jq -r '.rootfs.diff_ids[0]' "$config")" \
            "sha256:$(gzip -dc "$layer" | sha256sum | cut -d' ' -f1)"
        expect "the layer's files: mode, owner, time, name" \
            "-rwxr-xr-x 0/0 $(date -u -d "@$date" '+%Y-%m-%d %H:%M') hallo" \
            "$(TZ=UTC0 tar -tvzf "$layer" --numeric-owner | awk '{ print $1, $2, $4, $5, $6 }')"
        tar -xzf "$layer" -C "$work" hallo
        bash "$here/check-image.sh" - header "$work/hallo" "$header"
        bash "$here/check-image.sh" - elf-static "$work/hallo"
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
