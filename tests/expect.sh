# What the check scripts share; they source this.

# expect WHAT EXPECTED GOT: fails the check, showing both, unless they are
# the same.
expect() {
    if [ "$2" != "$3" ]; then
        printf '%s:\nexpected: %s\ngot:      %s\n' "$1" "$2" "$3"
        exit 1
    fi
}

# split_command ARG...: sets checker to the words before the first --, and
# command to those after it.
split_command() {
    checker=()
    while [ "$1" != -- ]; do
        checker+=("$1")
        shift
    done
    shift
    # shellcheck disable=SC2034 # for the script that sources this
    command=("$@")
}

# newest_glibc: the newest GLIBC_ symbol version that the headers on
# standard input (objdump -p's) name, as 2.17; nothing if they name none.
newest_glibc() {
    grep -oE 'GLIBC_[0-9.]+' | sed 's/^GLIBC_//' | sort -V | tail -1
}

# rpmlint_quiet CONFIG HOME FILE: rpmlint, with the configuration in the
# folder CONFIG and none of the user's (HOME, an empty folder, is its home),
# has nothing to say of FILE.
rpmlint_quiet() {
    local out
    out=$(HOME=$2 XDG_CONFIG_HOME=$2 rpmlint -c "$1" "$3" 2>&1) || { printf '%s\n' "$out" && exit 1; }
    if printf '%s\n' "$out" | grep -E ': [EWI]: '; then
        echo "rpmlint has something to say"
        exit 1
    fi
}
