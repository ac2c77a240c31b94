part "install what the workflows need"
export DEBIAN_FRONTEND=noninteractive
# Every other Debian release that builds everything builds it in a root of
# its own, beside this machine's parts from here on (.ci/builder): its
# packages come while this machine's do.
apt_get_update
apt_get install -y cmake mmdebstrap
mapfile -t builders < <(awk '!/^#/ && $4 == "-" { print "builder-" $2 }' builders.txt)
for builder in "${builders[@]}"; do
    beside "$builder" .ci/builder "${builder#builder-}" "$scratch/$builder"
done
bash .ci/install
# CI's own: the builders' locales, and reprotest with what its variations
# run (diffoscope to show a difference, disorderfs, faketime).
apt_get install -y --no-install-recommends locales-all reprotest diffoscope-minimal disorderfs \
    faketime fuse3 sudo curl
# The user that builds as someone other than root, here and in reprotest.
user=hallo-ci
id "$user" >/dev/null 2>&1 || useradd --create-home "$user"

# Every workflow, in the order CMakePresets.json gives them, but the
# distcheck, which runs the package workflows again from the source tarball
# and has a part of its own below. Those that pack end with a build preset
# named after them, WORKFLOW-pack.
mapfile -t workflows < <(cmake --workflow --list-presets | sed -n 's/^  "\([^"]*\)".*/\1/p' |
    grep -vx distcheck)
# run_workflows WORKFLOW...: side by side, in the current checkout.
source .ci/workflows.sh

# The version, and a platform of the image that is not this machine's, as
# the rows have them.
version=$(cmake -P cmake/scripts/machines.cmake -- version)
foreign=$(cmake -P cmake/scripts/machines.cmake -- column platform | grep -vx linux/amd64 | tail -n 1)
