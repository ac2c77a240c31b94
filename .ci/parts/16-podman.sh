#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "the container image, with podman, runc and a registry"
# Every platform with podman, straight from the archive, writes the report,
# and podman passes on its status 1. podman has a configuration and a store
# of its own in the scratch folder: cgroupfs and explicit limits, as this
# machine has no systemd and no CAP_SYS_RESOURCE.
export CONTAINERS_CONF=$scratch/containers.conf CONTAINERS_STORAGE_CONF=$scratch/storage.conf
printf '%s\n' '[containers]' 'default_ulimits = ["nofile=20000:20000", "nproc=32768:32768"]' \
    '[engine]' 'cgroup_manager = "cgroupfs"' 'events_logger = "file"' 'runtime = "runc"' \
    >"$CONTAINERS_CONF"
printf '[storage]\ndriver = "vfs"\ngraphroot = "%s"\nrunroot = "%s"\n' \
    "$scratch/podman/root" "$scratch/podman/run" >"$CONTAINERS_STORAGE_CONF"
archive=build/packages/hallo-$version-oci.tar
image=oci-archive:$archive
readme_has "podman run --rm $image"
gives tests/expected/report.txt 1 podman run --rm "$image"
readme_has "podman run --rm --platform PLATFORM $image"
for platform in $(cmake -P cmake/scripts/machines.cmake -- column platform); do
    gives tests/expected/report.txt 1 podman run --rm --platform "$platform" "$image"
done
# The image runs as nobody; root, when told, by number (it has no
# /etc/passwd to find the name in).
readme_has "podman run --rm --user 0:0 $image"
gives tests/expected/report.txt 1 podman run --rm --user 0:0 "$image"
# podman load names it hallo:$version.
loaded=$(as_readme_shows "podman load -i $archive")
[ "$loaded" = "Loaded image: localhost/hallo:$version" ] || { echo "podman load: $loaded" >&2 && exit 1; }
# What the README says a user sees: every case of the checker, but what
# podman's expectation file knows (the command carries the environment that
# podman needs here, which the case with none would drop); a terminal (-t)
# writes each newline as CR LF; and runc that cannot start the container
# exits 1 as the program does, with nothing on standard output.
readme_has "hallo-check --expect podman -- podman run --rm -i hallo:$version"
checks_launcher podman env "PATH=$PATH" "CONTAINERS_CONF=$CONTAINERS_CONF" \
    "CONTAINERS_STORAGE_CONF=$CONTAINERS_STORAGE_CONF" podman run --rm -i "hallo:$version"
# Where podman ended by SIGPIPE, it left its container behind, stopped, with
# its shared memory mounted.
podman rm --all --force >/dev/null
gives "$scratch/terminal.txt" 1 podman run --rm -t "$image"
# The bundle: a root of the amd64 image's one layer, and runc's own
# configuration, to run /hallo.
bundle=$scratch/bundle
mkdir -p "$bundle/rootfs" "$scratch/layout"
tar -xf "$archive" -C "$scratch/layout"
blob() { printf '%s/layout/blobs/sha256/%s' "$scratch" "${1#sha256:}"; }
manifest=$(jq -r '.manifests[] | select(.platform.architecture == "amd64") | .digest' \
    "$(blob "$(jq -r '.manifests[0].digest' "$scratch/layout/index.json")")")
tar -xzf "$(blob "$(jq -r '.layers[0].digest' "$(blob "$manifest")")")" -C "$bundle/rootfs"
(cd "$bundle" && runc spec && jq '.process.args = ["/hallo"] | .process.terminal = false' config.json >c &&
    mv c config.json)
gives tests/expected/report.txt 1 runc run --bundle "$bundle" hallo-ci
jq '.process.args = ["/missing"]' "$bundle/config.json" >"$bundle/c" && mv "$bundle/c" "$bundle/config.json"
gives "$scratch/nothing" 1 runc run --bundle "$bundle" hallo-ci-missing
# Published to a registry, here one of this machine's own, and run from it.
# It serves plain HTTP on this machine alone, which skopeo and podman are
# told in a drop-in of the machine's registries.conf for the while (skopeo
# reads no other for root).
insecure=/etc/containers/registries.conf.d/zz-hallo-ci-localhost.conf
trap 'kill "${registry-}" 2>/dev/null || true; rm -f "$insecure"' EXIT
serve_registry
printf '[[registry]]\nlocation = "localhost:5000"\ninsecure = true\n' >"$insecure"
publish="skopeo copy --all $image docker://REGISTRY/hallo:$version"
readme_has "$publish"
bash -c "${publish//REGISTRY/localhost:5000}"
gives tests/expected/report.txt 1 podman run --rm "localhost:5000/hallo:$version"
gives tests/expected/report.txt 1 podman run --rm --platform "$foreign" "localhost:5000/hallo:$version"
# The name now stands for that platform's image; the machine's own platform,
# named, is pulled again.
gives tests/expected/report.txt 1 podman run --rm --platform linux/amd64 "localhost:5000/hallo:$version"
arch=$(podman image inspect --format '{{.Architecture}}' "localhost:5000/hallo:$version")
[ "$arch" = amd64 ] || { echo "after --platform linux/amd64, the image is $arch" >&2 && exit 1; }
