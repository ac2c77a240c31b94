#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "the container image, with Docker and containerd's ctr"
# docker load reads the archive's manifest.json, and ctr its OCI layout, as
# the README shows; Docker also runs another platform from the registry.
# Each talks to a daemon of CI's own, not the machine's service that
# installing docker.io may start: one containerd, with its root, state and
# socket in the scratch folder and a namespace of CI's, serves ctr and a
# dockerd of its own data root, socket and pidfile, and an empty
# configuration rather than /etc/docker's. That dockerd makes no bridge, no
# iptables rules and no IP forwarding (the image needs no network; the
# registry is on the loopback, which Docker takes plain HTTP from). Both
# keep layers as plain copies, as podman's vfs does here.
apt_get_install docker.io
archive=build/packages/hallo-$version-oci.tar
# Debian's docker, as the README's reader runs it, not another that the
# machine may have earlier on PATH.
export PATH=/usr/sbin:/usr/bin:$PATH
daemons=$scratch/daemons
mkdir "$daemons"
cat >"$daemons/containerd.toml" <<EOF
version = 2
root = "$daemons/containerd"
state = "$daemons/containerd-state"
disabled_plugins = ["io.containerd.grpc.v1.cri"]
[grpc]
  address = "$daemons/containerd.sock"
[plugins."io.containerd.internal.v1.opt"]
  path = "$daemons/containerd-opt"
EOF
echo '{}' >"$daemons/docker.json"
containerd --config "$daemons/containerd.toml" >"$daemons/containerd.log" 2>&1 &
containerd=$!
# Docker's daemon, then containerd, each waited for.
stop_daemons() {
    local pid
    for pid in ${dockerd-} ${containerd-}; do
        if kill "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
        fi
    done
    dockerd="" containerd=""
}
trap 'stop_daemons; kill "${registry-}" 2>/dev/null || true' EXIT
wait_for_socket "$daemons/containerd.sock" "$containerd" "$daemons/containerd.log"
dockerd --config-file "$daemons/docker.json" --containerd "$daemons/containerd.sock" \
    --data-root "$daemons/docker" --exec-root "$daemons/docker-run" --pidfile "$daemons/docker.pid" \
    --host "unix://$daemons/docker.sock" --bridge none --iptables=false --ip-forward=false \
    --ip-masq=false --storage-driver vfs >"$daemons/dockerd.log" 2>&1 &
dockerd=$!
wait_for_socket "$daemons/docker.sock" "$dockerd" "$daemons/dockerd.log"
export DOCKER_HOST=unix://$daemons/docker.sock CONTAINERD_ADDRESS=$daemons/containerd.sock \
    CONTAINERD_NAMESPACE=hallo-ci CONTAINERD_SNAPSHOTTER=native
# docker load names hallo:$version the one image the archive's
# manifest.json lists, the machine's own platform's; it runs as nobody,
# also with no capability, a read-only root and no new privileges, and as
# root when told. A terminal has CR LF, as with podman; every case of the
# checker gives what the program gives, but what Docker's expectation file
# knows (output that is lost, its reader gone, closed or full, is lost with a
# word on standard error).
loaded=$(as_readme_shows "docker load -i $archive")
[ "$loaded" = "Loaded image: hallo:$version" ] || { echo "docker load: $loaded" >&2 && exit 1; }
loaded=$(docker image inspect --format '{{.Os}}/{{.Architecture}} {{.Config.User}}' "hallo:$version")
[ "$loaded" = "linux/amd64 65534:65534" ] || { echo "docker load gave an image of $loaded" >&2 && exit 1; }
readme_has "docker run --rm hallo:$version"
gives tests/expected/report.txt 1 docker run --rm "hallo:$version"
hardened="docker run --rm --read-only --cap-drop ALL --security-opt no-new-privileges hallo:$version"
readme_has "$hardened"
gives tests/expected/report.txt 1 bash -c "$hardened"
readme_has "docker run --rm --user 0:0 hallo:$version"
gives tests/expected/report.txt 1 docker run --rm --user 0:0 "hallo:$version"
gives "$scratch/terminal.txt" 1 docker run --rm -t "hallo:$version"
checks_launcher docker env "PATH=$PATH" "DOCKER_HOST=$DOCKER_HOST" docker run --rm -i "hallo:$version"
# Another platform, from the registry that the last part published to,
# served again; as with podman, the name then stands for the platform last
# pulled under it.
serve_registry
readme_has "docker run --rm --platform PLATFORM REGISTRY/hallo:$version"
for platform in "$foreign" linux/amd64; do
    gives tests/expected/report.txt 1 docker run --rm --platform "$platform" "localhost:5000/hallo:$version"
    pulled=$(docker image inspect --format '{{.Os}}/{{.Architecture}}{{with .Variant}}/{{.}}{{end}}' \
        "localhost:5000/hallo:$version")
    [ "$pulled" = "$platform" ] || { echo "docker pulled $pulled for $platform" >&2 && exit 1; }
done
# ctr imports the index under its name, every platform's content with it,
# and runs the machine's own platform or another one. It has no -t here:
# at a terminal it writes a NUL byte before the report. Every case of the
# checker gives what the program gives, but what ctr's expectation file
# knows, with the program named, so that the cases' arguments reach it: a
# run that ends by SIGPIPE leaves its container behind, which ctr containers
# rm removes.
imported=$(as_readme_shows "ctr images import --all-platforms $archive")
index_digest=$(tar -xOf "$archive" index.json | jq -r '.manifests[0].digest')
[ "$imported" = "unpacking hallo:$version ($index_digest)...done" ] ||
    { echo "ctr images import: $imported" >&2 && exit 1; }
readme_has "ctr run --rm hallo:$version hallo"
gives tests/expected/report.txt 1 ctr run --rm "hallo:$version" hallo
readme_has "ctr run --rm --platform PLATFORM hallo:$version hallo"
gives tests/expected/report.txt 1 ctr run --rm --platform "$foreign" "hallo:$version" hallo
readme_has "ctr run --rm hallo:$version hallo /hallo ARG..."
checks_launcher ctr env "PATH=$PATH" "CONTAINERD_ADDRESS=$CONTAINERD_ADDRESS" \
    "CONTAINERD_NAMESPACE=$CONTAINERD_NAMESPACE" "CONTAINERD_SNAPSHOTTER=$CONTAINERD_SNAPSHOTTER" \
    ctr run --rm "hallo:$version" hallo /hallo
readme_has "ctr containers rm hallo"
ctr containers rm hallo 2>/dev/null || true
[ -z "$(ctr containers list --quiet)" ] || { echo "ctr left containers: $(ctr containers list --quiet)" >&2 && exit 1; }
stop_daemons
if grep -F " $daemons/" /proc/self/mountinfo >&2; then
    echo "the daemons left those mounted" >&2
    exit 1
fi
kill "$registry"
