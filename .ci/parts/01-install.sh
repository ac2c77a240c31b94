#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "install what the workflows need"
# Every other Debian release that builds everything builds it in a root of
# its own, beside this machine's parts from here on (.ci/builder): its
# packages come while this machine's do.
apt_get_update
apt_get install -y cmake mmdebstrap
for builder in "${builders[@]}"; do
    beside "$builder" .ci/builder "${builder#builder-}" "$scratch/$builder"
done
bash .ci/install
# CI's own: the builders' locales, and reprotest with what its variations
# run (diffoscope to show a difference, disorderfs, faketime).
apt_get install -y --no-install-recommends locales-all reprotest diffoscope-minimal disorderfs \
    faketime fuse3 sudo curl
# The user that builds as someone other than root, here and in reprotest.
id "$user" >/dev/null 2>&1 || useradd --create-home "$user"

# The workflows, the version and the rest of what the rows decide that the
# later parts use, now that cmake is here (.ci/common.sh).
record_facts
