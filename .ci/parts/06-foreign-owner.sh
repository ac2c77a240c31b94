#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "root, in a checkout another user owns, in German, in ISO-8859-1"
# Every workflow in a locale that is not UTF-8 (linux32 packs in another).
clone "$scratch/owned"
chown -R "$user:" "$scratch/owned"
(cd "$scratch/owned" && export LC_ALL=de_DE LANGUAGE=de:en && run_workflows "${workflows[@]}")
same_packages "$scratch/owned"
