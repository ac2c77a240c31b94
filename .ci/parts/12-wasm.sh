#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "the WebAssembly module, built again, and as a user runs it"
# Another clone builds the same module, wasm-opt's step and all, and the same
# packages.
clone "$scratch/wasi-again"
# As a builder whose home is its own: the whole workflow, its tests and
# packing among them, leaves that home as it was, as what a tool keeps for
# its user goes to the build folder.
home=$scratch/builder-home
mkdir "$home"
touch "$home/.profile"
(cd "$scratch/wasi-again" && HOME=$home run_workflows wasi)
left=$(cd "$home" && find . -mindepth 1 ! -name .profile)
[ -z "$left" ] || { echo "the wasi workflow left in the builder's home: $left" >&2 && exit 1; }
echo "the wasi workflow left the builder's home as it was"
cmp build/wasi/hallo.wasm "$scratch/wasi-again/build/wasi/hallo.wasm"
same_packages "$scratch/wasi-again"
# The tar.gz's runner, npx and a global install of the npm package, and the
# page served as the README shows, each as a user runs them.
(
    mkdir "$scratch/wasm"
    cp "build/packages/hallo-$version-wasi-wasm32.tar.gz" "build/packages/hallo-wasi-$version.tgz" "$scratch/wasm/"
    cd "$scratch/wasm"
    export npm_config_cache=$scratch/npm-cache
    as_readme_shows 'tar -xzf hallo-'"$version"'-wasi-wasm32.tar.gz'
    for command in 'hallo-'"$version"'-wasi-wasm32/bin/hallo-wasi.cjs; echo " [status $?]"' \
        'npx --yes --package=./hallo-wasi-'"$version"'.tgz hallo-wasi; echo " [status $?]"'; do
        report=$(as_readme_shows "$command" 2>"$scratch/wasm.err")
        if [ "$report" != "$(cat "$top/tests/expected/report.txt") [status 1]" ] || [ -s "$scratch/wasm.err" ]; then
            { echo "$command wrote: $report" && cat "$scratch/wasm.err"; } >&2
            exit 1
        fi
    done
    as_readme_shows 'npm install --global ./hallo-wasi-'"$version"'.tgz'
    report=$(cd / && hallo-wasi; echo " [status $?]")
    [ "$report" = "$(cat "$top/tests/expected/report.txt") [status 1]" ] ||
        { echo "hallo-wasi from PATH wrote: $report" >&2 && exit 1; }
    # The checker, as the package workflow built it, of the command on PATH.
    PATH=$top/build/package/bin:$PATH as_readme_shows \
        'hallo-check --platform wasi --expect runner -- hallo-wasi' >"$scratch/check.tap" ||
        { cat "$scratch/check.tap" >&2 && exit 1; }
    tail -n 1 "$scratch/check.tap"
    npm uninstall --global hallo-wasi
    ! command -v hallo-wasi || { echo "hallo-wasi is left after npm uninstall" >&2 && exit 1; }
    serve='cd hallo-'"$version"'-wasi-wasm32/share/hallo/web && python3 -m http.server --bind 127.0.0.1 8000'
    readme_has "$serve"
    bash -c "$serve" >"$scratch/http.log" 2>&1 &
    server=$!
    wait_for_port 8000 "$server" "$scratch/http.log"
    curl --silent --fail http://127.0.0.1:8000/ | grep -q 'hallo-page.js'
    type=$(curl --silent --fail --output "$scratch/served.wasm" --write-out '%{content_type}' \
        http://127.0.0.1:8000/hallo.wasm)
    kill "$server"
    [ "$type" = application/wasm ] || { echo "the module is served as $type" >&2 && exit 1; }
    cmp "$scratch/served.wasm" "$top/build/wasi/hallo.wasm"
    echo "the module ran from the tar.gz, by npx and installed, and the page is served as the README says"
)
