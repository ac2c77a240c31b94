#!/bin/bash
# upgrade-in-root.sh FIRST NEXT FINGERPRINT: run as root in a clean Debian
# root, where /srv/repository/ holds the repository of the release FIRST and
# that of NEXT added to it, and /tmp/add-repository.sh the README's lines
# that add the repository at /srv/hallo and install hallo from it. Installs
# FIRST, upgrades to NEXT, refuses to go back, purges, and checks each step.
set -eu
first=$1 next=$2 fingerprint=$3
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
fail() {
    echo "$*" >&2
    exit 1
}
installed() {
    dpkg-query --show --showformat '${Version}' hallo 2>/dev/null || true
}
# The report and status 1, as hallo from PATH gives them.
runs() {
    local status=0
    hallo >/tmp/stdout 2>/tmp/stderr || status=$?
    if ! cmp -s /tmp/stdout /tmp/report.txt || [ -s /tmp/stderr ] || [ "$status" != 1 ]; then
        fail "hallo $(installed) wrote $(od -c /tmp/stdout) $(cat /tmp/stderr), status $status"
    fi
}
# The files the package has, folders left out.
files() {
    dpkg -L hallo | while IFS= read -r file; do [ -d "$file" ] || echo "$file"; done | LC_ALL=C sort
}

ln -sfn "/srv/repository/$first" /srv/hallo
bash -eu /tmp/add-repository.sh >/tmp/add.log 2>&1 || { cat /tmp/add.log && fail "the README's lines failed"; }
grep -q "$fingerprint" /tmp/add.log || fail "gpg --show-keys did not show $fingerprint"
[ "$(installed)" = "$first" ] || fail "apt-get install hallo installed '$(installed)', not $first"
runs
files >/tmp/first.list

# The next release in the same place: apt-get upgrade installs it, every
# file of the package is the next's (dpkg --verify, against its sums), and
# none of the first's is left.
ln -sfn "/srv/repository/$next" /srv/hallo
apt-get update --error-on=any >/tmp/update.log 2>&1 || { cat /tmp/update.log && fail "apt-get update failed"; }
apt-get upgrade -y >/tmp/upgrade.log 2>&1 || { cat /tmp/upgrade.log && fail "apt-get upgrade failed"; }
[ "$(installed)" = "$next" ] || fail "apt-get upgrade left '$(installed)', not $next"
dpkg --compare-versions "$first" lt "$next" || fail "dpkg does not sort $first before $next"
runs
dpkg --verify hallo || fail "a file of hallo $next is not the package's"
files >/tmp/next.list
while IFS= read -r file; do
    [ ! -e "$file" ] || fail "$file of $first is left after the upgrade"
done < <(comm -23 /tmp/first.list /tmp/next.list)

# Going back is asked for, not done by -y alone.
if apt-get install -y "hallo=$first" >/tmp/downgrade.log 2>&1; then
    fail "apt-get install -y hallo=$first went back without --allow-downgrades"
fi
grep -q 'downgraded' /tmp/downgrade.log || { cat /tmp/downgrade.log && fail "apt-get said no downgrade"; }
[ "$(installed)" = "$next" ] || fail "hallo is '$(installed)' after the refused downgrade"

apt-get purge -y hallo >/tmp/purge.log 2>&1 || { cat /tmp/purge.log && fail "apt-get purge failed"; }
[ -z "$(installed)" ] || fail "dpkg still has hallo $(installed)"
while IFS= read -r file; do
    [ ! -e "$file" ] || fail "$file is left after the purge"
done </tmp/next.list
[ ! -e /usr/share/doc/hallo ] || fail "/usr/share/doc/hallo is left after the purge"
echo "installed $first from the repository, upgraded to $next (no file of $first left), refused to go back without being asked, purged (nothing left)"
