#!/bin/bash
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
part "a distribution's flags"
# Debian's packaging flags with all hardening, and what Ubuntu's compiler
# turns on by itself. The program differs; its tests, the report among
# them, and lintian pass.
clone "$scratch/debian-flags"
(
    cd "$scratch/debian-flags"
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS="$LDFLAGS" run_workflows package
)
rm -rf "$scratch/debian-flags"
clone "$scratch/ubuntu-flags"
(
    cd "$scratch/ubuntu-flags"
    CXXFLAGS="-D_FORTIFY_SOURCE=3 -fstack-protector-strong -fstack-clash-protection -fcf-protection" \
        run_workflows package
)
rm -rf "$scratch/ubuntu-flags"
