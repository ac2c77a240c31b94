# The command lines of the texts, README.md for users, BUILDING.md for
# builders and RELEASING.md for releases, as CI runs them: .ci/run and
# .ci/install source this.
texts=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readme=$texts/README.md
building=$texts/BUILDING.md
releasing=$texts/RELEASING.md

# A text's command lines: those that end in a backslash joined to the next,
# their indent and a comment after them ("  # ...") left off.
text_lines() {
    sed -e ':join' -e '/\\$/{N;s/\\\n *//;b join' -e '}' -e 's/  *# .*$//; s/^ *//' "$1"
}
text_has() {
    if ! text_lines "$1" | grep -qxF "$2"; then
        echo "$(basename "$1") has no line '$2'" >&2
        exit 1
    fi
}
readme_has() {
    text_has "$readme" "$1"
}
building_has() {
    text_has "$building" "$1"
}
# Runs a line of RELEASING.md as a release manager does, in this shell: what
# it sets, the next line has.
as_releasing_runs() {
    text_has "$releasing" "$1"
    eval "$1"
}
# apt-get that waits for another apt to let go of its lock, as a fresh
# machine's own may hold it for a while, instead of failing at once; and
# whose dpkg does not sync every file it unpacks, as a machine that crashed
# in CI is thrown away.
apt_get() {
    apt-get -o DPkg::Lock::Timeout=900 -o Dpkg::Options::=--force-unsafe-io "$@"
}
# apt-get update, whose lock of the package lists that timeout does not
# cover: tried again, for as long, while another apt holds it.
apt_get_update() {
    local try log
    log=$(mktemp)
    for try in $(seq 90); do
        if LC_ALL=C apt-get update >"$log" 2>&1; then
            cat "$log" && rm -f "$log" && return
        fi
        grep -q '^E: Could not get lock' "$log" || break
        echo "another apt holds the lock of the package lists: waiting (try $try)"
        sleep 10
    done
    cat "$log" >&2 && rm -f "$log" && return 1
}
# Installs packages by the very line the README or BUILDING.md gives a
# reader for them.
apt_get_install() {
    if ! text_lines "$readme" | grep -qxF "apt-get install $*"; then
        building_has "apt-get install $*"
    fi
    apt_get install -y "$@"
}
# Runs a command line just as the README, or BUILDING.md, shows it.
as_readme_shows() {
    readme_has "$1"
    bash -c "$1"
}
as_building_shows() {
    building_has "$1"
    bash -c "$1"
}
