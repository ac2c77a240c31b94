# What the parts of CI (.ci/parts/, which .ci/run runs in order) share: the
# part that is running and how long each took, waiting for a server, the
# scratch folders, and how a run and the packages are compared.
# How long each part took, printed as it ends and all together at the end.
timings=()
part_start=$SECONDS
part_name=""
part() {
    local took=$((SECONDS - part_start))
    if [ -n "$part_name" ]; then
        timings+=("$(printf '%5d s  %s' "$took" "$part_name")")
        echo "=== $part_name: $took s"
    fi
    part_name=$1
    part_start=$SECONDS
    [ -z "$part_name" ] || echo "=== $part_name"
}

source .ci/readme.sh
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

# Scratch folders, and what still runs beside the parts, go at the end.
scratch=$(mktemp -d)
shm=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
declare -A beside_pids=()
cleanup() {
    local pid
    for pid in "${beside_pids[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
    done
    rm -rf "$scratch" "$shm" "${insecure-}"
}
trap cleanup EXIT

# What takes long and needs nothing of the parts runs beside them, each in
# a process group of its own with its log in the scratch folder: beside
# NAME COMMAND... starts it; await NAME... waits for each, and shows its
# log if it failed, else its last line. COMMAND may be a shell function:
# job control, on while it starts, gives it its process group, which
# cleanup kills whole.
beside() {
    local name=$1
    shift
    set -m
    "$@" </dev/null >"$scratch/$name.log" 2>&1 &
    beside_pids[$name]=$!
    set +m
}
await() {
    local name
    for name in "$@"; do
        if ! wait "${beside_pids[$name]}"; then
            cat "$scratch/$name.log" >&2
            exit 1
        fi
        unset "beside_pids[$name]"
        tail -n 1 "$scratch/$name.log"
    done
}

# Other builders, each in a clone of its own. Whoever builds, the packages
# are these bytes: same_packages compares every one a clone packed, and
# then removes the clone, which nothing reads again (every clone's build is
# some GB). A user other than root works in a clone of its own in $shm.
chmod 755 "$shm"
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
sed -z 's/\n/\r\n/g' tests/expected/report.txt >"$scratch/terminal.txt"
: >"$scratch/nothing"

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
