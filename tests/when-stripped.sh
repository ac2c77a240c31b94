#!/bin/bash
# when-stripped.sh STRIPPED CONFIG COMMAND...: runs COMMAND in a build whose
# configuration CONFIG is one of STRIPPED (commas between), which strip the
# programs; in any other, says so and exits 77, which CTest counts as
# skipped.
set -eu
stripped=$1 config=$2
shift 2
case ",$stripped," in
    *",$config,"*) exec "$@" ;;
esac
echo "skipped: a $config build is not stripped"
exit 77
