part "Ninja and Ninja Multi-Config"
# The generators most contributors set, as they set them: the tests pass,
# and a multi-config build tests and packs the preset's configuration, into
# the same packages as Make's.
generators=(Ninja "Ninja Multi-Config")
pids=()
for generator in "${generators[@]}"; do
    clone "$scratch/$generator"
    (cd "$scratch/$generator" && export CMAKE_GENERATOR=$generator && run_workflows test package) &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid"
done
for generator in "${generators[@]}"; do
    same_packages "$scratch/$generator"
done
