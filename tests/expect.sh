# expect WHAT EXPECTED GOT: fails the check, showing both, unless they are
# the same. The check scripts source this.
expect() {
    if [ "$2" != "$3" ]; then
        printf '%s:\nexpected: %s\ngot:      %s\n' "$1" "$2" "$3"
        exit 1
    fi
}
