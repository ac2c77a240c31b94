# What the parts of CI share: each part is a script of .ci/parts/, run by
# .ci/run in a bash of its own, which sources this first. It takes what
# .ci/run exports, and nothing else of another part's:
#   HALLO_CI_SCRATCH  the scratch folder of the whole run, which the parts
#                     share (as $scratch): what a part leaves there for a
#                     later one, the jobs beside the parts, the facts below
#   HALLO_CI_SHM      a scratch folder on tmpfs (as $shm), for another user
# and gives the part: errexit and nounset, the checkout's top as the
# current folder ($top), the part's name (part), waiting for a server, the
# jobs beside the parts (beside, await), the facts that the install part
# works out once (record_facts), the CI user, the other builders, how a run
# and the packages are compared, and the texts' and the workflows'
# functions.
set -eu
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
scratch=${HALLO_CI_SCRATCH:?is not set: .ci/run runs the parts}
# shellcheck disable=SC2034 # the parts that source this read it
shm=${HALLO_CI_SHM:?is not set: .ci/run runs the parts}
export DEBIAN_FRONTEND=noninteractive

# part NAME: says which part runs, and leaves its name for .ci/run, which
# times each part and prints how long each took, as it ends and all
# together at the end.
part() {
    echo "=== $1"
    printf '%s\n' "$1" >"$scratch/part-name"
}

# shellcheck source=readme.sh
source .ci/readme.sh
# run_workflows and package_workflows.
# shellcheck source=workflows.sh
source .ci/workflows.sh
# wait_for_port PORT PID LOG: waits until a server, the process PID, takes
# connections on the loopback's PORT; if it ends first, shows its LOG.
wait_for_port() {
    local _
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return
        kill -0 "$2" 2>/dev/null || { cat "$3" >&2 && exit 1; }
        sleep 0.2
    done
    echo "nothing took connections on port $1" >&2
    exit 1
}
# wait_for_socket SOCKET PID LOG: the same for a server's Unix socket.
wait_for_socket() {
    local _
    for _ in $(seq 100); do
        [ ! -S "$1" ] || return 0
        kill -0 "$2" 2>/dev/null || { cat "$3" >&2 && exit 1; }
        sleep 0.2
    done
    echo "nothing made the socket $1" >&2
    exit 1
}
# serve_registry: a registry of CI's own, its storage in the scratch folder
# (so that what one part publishes, a later part pulls), serving plain HTTP
# on the loopback's port 5000, its process registry; the part stops it.
serve_registry() {
    printf 'version: 0.1\nstorage:\n  filesystem:\n    rootdirectory: %s\nhttp:\n  addr: 127.0.0.1:5000\n' \
        "$scratch/registry" >"$scratch/registry.yml"
    docker-registry serve "$scratch/registry.yml" >>"$scratch/registry.log" 2>&1 &
    registry=$!
    wait_for_port 5000 "$registry" "$scratch/registry.log"
}

# What takes long and needs nothing of the parts runs beside them, each in
# a process group of its own, and may outlast the part that started it:
# beside NAME COMMAND... starts it, with its log (NAME.log), its process
# group (NAME.pid) and, once it ends, its status (NAME.status) in
# $scratch/beside/; await NAME..., in that part or a later one, waits for
# each, and shows its log if it failed or ended with no status, else its
# last line; a job that still runs $beside_limit s after it started (its
# NAME.start) has hung, and await stops it, shows its log and fails, so
# that a hang ends CI well within its time, saying where. COMMAND may be a
# shell function of the part. While a job runs, it holds the lock of
# NAME.lock, which await waits for (the lock is taken before the job
# starts, and goes when it ends however it ends, a kill included);
# stop_beside, as CI ends, kills whole every job that still runs.
beside_dir=$scratch/beside
beside_limit=2700
beside() {
    local name=$1 lock fd
    shift
    mkdir -p "$beside_dir"
    lock=$beside_dir/$name.lock
    [ ! -e "$lock" ] || { echo "beside: a job named $name was started already" >&2 && exit 1; }
    exec {fd}>"$lock"
    flock "$fd"
    date +%s >"$beside_dir/$name.start"
    # Job control, on while it starts, gives the job its process group.
    set -m
    (
        status=0
        "$@" </dev/null >"$beside_dir/$name.log" 2>&1 {fd}>&- &
        wait "$!" || status=$?
        echo "$status" >"$beside_dir/$name.status.new"
        mv "$beside_dir/$name.status.new" "$beside_dir/$name.status"
    ) &
    echo "$!" >"$beside_dir/$name.pid"
    set +m
    exec {fd}>&-
}
await() {
    local name status left
    for name in "$@"; do
        [ -e "$beside_dir/$name.lock" ] || { echo "await: no job named $name was started beside" >&2 && exit 1; }
        left=$(($(cat "$beside_dir/$name.start") + beside_limit - $(date +%s)))
        if ! flock --wait "$((left > 0 ? left : 0))" "$beside_dir/$name.lock" true; then
            kill -- "-$(cat "$beside_dir/$name.pid")" 2>/dev/null || true
            show_log "$beside_dir/$name.log" >&2
            echo "await: $name still ran $beside_limit s after it started: stopped" >&2
            exit 1
        fi
        if [ ! -e "$beside_dir/$name.status" ]; then
            show_log "$beside_dir/$name.log" >&2
            echo "await: $name ended with no status, killed" >&2
            exit 1
        fi
        status=$(cat "$beside_dir/$name.status")
        if [ "$status" != 0 ]; then
            show_log "$beside_dir/$name.log" >&2
            echo "await: $name failed, with status $status" >&2
            exit 1
        fi
        tail -n 1 "$beside_dir/$name.log"
    done
}
# show_log LOG: the log whole, or of a long one its first 300 and last 700
# lines: a job that loops may write gigabytes.
show_log() {
    local lines
    lines=$(wc -l <"$1")
    if [ "$lines" -le 1000 ]; then
        cat "$1"
    else
        head -n 300 "$1"
        echo "[... $((lines - 1000)) lines of $1 left out ...]"
        tail -n 700 "$1"
    fi
}
stop_beside() {
    local lock pid
    for lock in "$beside_dir"/*.lock; do
        [ -e "$lock" ] || continue
        flock --nonblock "$lock" true 2>/dev/null && continue
        pid=$(cat "${lock%.lock}.pid" 2>/dev/null) || continue
        kill -- "-$pid" 2>/dev/null || true
    done
}

# What the install part (.ci/parts/01-install.sh) works out, once cmake is
# installed (record_facts), and every later part reads from $scratch/facts/
# as it sources this:
#   workflows     every workflow, in the order CMakePresets.json gives
#                 them, but the distcheck, which runs the package workflows
#                 again from the source tarball and has a part of its own.
#                 Those that pack end with a build preset named after them,
#                 WORKFLOW-pack.
#   version       the version, as the rows have it
#   foreign       a platform of the image that is not this machine's
#   next_version  the next patch release, which the signed release's
#                 repository adds (the parts of the signed release and of
#                 the package repository)
#   emulated      the first machine, by its Debian architecture, that runs
#                 here only under qemu
facts=$scratch/facts
record_facts() {
    mkdir -p "$facts"
    cmake --workflow --list-presets | sed -n 's/^  "\([^"]*\)".*/\1/p' | grep -vx distcheck >"$facts/workflows"
    cmake -P cmake/scripts/machines.cmake -- version >"$facts/version"
    cmake -P cmake/scripts/machines.cmake -- column platform | grep -vx linux/amd64 | tail -n 1 >"$facts/foreign"
    awk -F. '{ print $1 "." $2 "." $3 + 1 }' "$facts/version" >"$facts/next_version"
    cmake -P cmake/scripts/machines.cmake -- column debian | grep -vx -e amd64 -e i386 | head -n 1 >"$facts/emulated"
    local fact
    for fact in workflows version foreign next_version emulated; do
        [ -s "$facts/$fact" ] || { echo "record_facts: no $fact" >&2 && exit 1; }
    done
}
# shellcheck disable=SC2034 # the parts that source this read them
if [ -e "$facts/emulated" ]; then
    mapfile -t workflows <"$facts/workflows"
    version=$(cat "$facts/version")
    foreign=$(cat "$facts/foreign")
    next_version=$(cat "$facts/next_version")
    emulated=$(cat "$facts/emulated")
fi
# The user that builds as someone other than root (the install part makes it), and
# every other Debian release that builds everything, as builder-CODENAME,
# each the name of its job beside the parts (.ci/builder).
# shellcheck disable=SC2034 # the parts that source this read them
{
    user=hallo-ci
    mapfile -t builders < <(awk '!/^#/ && $4 == "-" { print "builder-" $2 }' builders.txt)
}

# Other builders, each in a clone of its own. Whoever builds, the packages
# are these bytes: same_packages compares every one a clone packed, and
# then removes the clone, which nothing reads again (every clone's build is
# some GB). A user other than root works in a clone of its own in $shm.
same_packages() {
    local package
    for package in "$1"/build/packages/hallo* "$1"/build/packages/SHA256SUMS; do
        [ -e "$package" ] || continue
        cmp "$package" "build/packages/$(basename "$package")"
    done
    echo "$1: the packages are the same as the first clone's"
    rm -rf "$1"
}
clone() {
    git clone --quiet . "$1"
}

# Runs a command that must write EXPECTED (a file) and exit with STATUS, an
# extended regular expression (1, or 141|126).
gives() {
    local status=0 expected=$1 wanted=$2
    shift 2
    "$@" >"$scratch/gives.out" 2>"$scratch/gives.err" || status=$?
    if ! [[ $status =~ ^($wanted)$ ]] || ! cmp -s "$scratch/gives.out" "$expected"; then
        echo "$*: status $status, and wrote:" >&2
        od -c "$scratch/gives.out" >&2
        cat "$scratch/gives.err" >&2
        exit 1
    fi
    echo "$*: $(wc -c <"$expected") bytes as expected, and status $status"
}

# What a run that writes nothing writes, and the report as a terminal
# writes it, each newline as CR LF.
[ -e "$scratch/nothing" ] || {
    sed -z 's/\n/\r\n/g' tests/expected/report.txt >"$scratch/terminal.txt"
    : >"$scratch/nothing"
}

# checks_launcher EXPECT COMMAND...: hallo-check, as the package workflow
# built it, passes COMMAND in every case, but what the launcher's shipped
# expectation file EXPECT knows, and its TAP and JUnit XML parse. A client's
# start may take seconds while CI builds beside it: a minute is a hang.
checks_launcher() {
    local expect=$1
    shift
    bash tests/check-reports.sh --passes build/package/bin/hallo-check --time-limit 60 \
        --expect "$expect" -- "$@"
}
