#!/bin/bash
# check-npm.sh CHECK PACKAGE ARG...: the npm package PACKAGE, hallo-wasi's
# tgz, as npm itself installs and runs it, with a cache of the tests' own
# and no registry: it needs nothing but itself.
#
#   contents LISTING     each entry's mode, owner and path, as LISTING has them
#   install PREFIX       npm install of the file into the scratch PREFIX
#   npx RUN...           npx runs the package's command from the file: the
#                        command RUN (a checker's, ending in --) with npx's
#                        line added
set -eu
check=$1 package=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export npm_config_cache=$work/cache npm_config_update_notifier=false

case $check in
    contents)
        if ! diff -u "$1" <(tar -tvzf "$package" --numeric-owner | awk '{ print $1, $2, $NF }'); then
            echo "the package's files are not the expected ones"
            exit 1
        fi
        ;;
    install)
        prefix=$1
        rm -rf "$prefix"
        npm install --prefix "$prefix" --offline --no-audit --no-fund --loglevel=error "$package"
        ;;
    npx)
        "$@" npx --yes --offline --no-progress "--package=$package" hallo-wasi
        ;;
    *)
        echo "no such check: $check" >&2
        exit 2
        ;;
esac
