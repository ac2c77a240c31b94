part "every other Debian release, as a builder"
for i in "${!builders[@]}"; do
    if ! wait "${builders[i]}"; then
        cat "$scratch/builder-${builder_codenames[i]}.log" >&2
        exit 1
    fi
    tail -n 1 "$scratch/builder-${builder_codenames[i]}.log"
done
builders=()
