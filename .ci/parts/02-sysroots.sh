#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "the sysroots of Debian 11's C library"
as_building_shows 'cmake -P cmake/scripts/fetch-sysroots.cmake'
# reprotest, the longest part, needs nothing more than the sysroots: it
# runs beside the parts from here on, and its own part waits for it.
beside reprotest .ci/reprotest "$scratch/reprotest"
