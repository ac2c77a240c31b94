# cpack runs this once it has packed the archive, to make the Debian package
# with a SHA-256 file beside it, as CPack writes one beside the archive. It
# holds what the install rule installs, into /usr: the very files the archive
# holds. debhelper's tools make it, in a tree of a source package's form
# (debian/control, debian/changelog, debian/copyright, the package's files in
# debian/NAME), each run on its own as a Debian build runs it: the changelog,
# the copyright file and the lintian overrides installed, the manual pages
# and changelog gzipped with no name and no time, the modes fixed, Depends,
# the control file, md5sums, and the package built by dpkg-deb with root as
# the owner. CPack's own DEB generator is not used: its members' modes follow
# the packer's umask and its Installed-Size adds up the folders' sizes, which
# depend on the file system. cmake/scripts/pack.cmake gives the paths of the
# tools as CPACK_HALLO_DH_COMPRESS and so on.

set(name "${CPACK_PACKAGE_NAME}")
set(version "${CPACK_PACKAGE_VERSION}")
set(source "${CPACK_HALLO_SOURCE_DIR}")
set(architecture "${CPACK_HALLO_DEB_ARCHITECTURE}")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/debian-source")
set(tree "${work}/debian/${name}")

if(NOT architecture OR architecture STREQUAL -)
  message(FATAL_ERROR "targets.txt names no Debian architecture for this target. "
    "To pack without it, configure with -DHALLO_DEB=OFF")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../changelog.cmake")
changelog_require_latest("${source}" "${name}" "${version}")

# The source package's files. Its control file orders the binary package's
# fields as dpkg-gencontrol writes them; debhelper reads its compatibility
# level from Build-Depends.
file(REMOVE_RECURSE "${work}")
# A field's text of several lines: each line starts with a space, and an
# empty one is a lone dot.
function(field_text var text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
field_text(description "${CPACK_PACKAGE_DESCRIPTION}")
file(WRITE "${work}/debian/control"
  "Source: ${name}\n"
  "Section: utils\n"
  "Priority: optional\n"
  "Maintainer: ${CPACK_PACKAGE_CONTACT}\n"
  "Build-Depends: debhelper-compat (= 13)\n"
  "Rules-Requires-Root: no\n"
  "\n"
  "Package: ${name}\n"
  "Architecture: any\n"
  "Depends: \${shlibs:Depends}\n"
  "Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n"
  "${description}\n")
file(COPY_FILE "${source}/changelog" "${work}/debian/changelog")
file(COPY_FILE "${source}/packaging/${name}.lintian-overrides" "${work}/debian/${name}.lintian-overrides")

# The copyright file in Debian's machine-readable form, its notice and
# license text taken from LICENSE.
file(READ "${source}/LICENSE" license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no 'Copyright (c) YEAR HOLDER' line before the license text")
endif()
set(notice "${CMAKE_MATCH_1}")
field_text(license "${CMAKE_MATCH_2}")
file(WRITE "${work}/debian/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${name}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${notice}\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${license}\n")

# What the install rule installs, into /usr: cmake --install of the build
# that cpack packs, so the program is the very bytes of the archive's
# bin/hallo.
include("${CMAKE_CURRENT_LIST_DIR}/../install-build.cmake")
install_build("${tree}" /usr)

# The lowest C library with every symbol version the programs need. Natively
# dh_shlibdeps asks dpkg-shlibdeps, which knows from the symbols file of the
# libc6 installed here. A cross target's libc6 is not installed (and the
# sysroot it is linked against has no symbols file), so there it is the
# newest GLIBC_ version the programs ask for, which is what libc6's symbols
# file maps each of its symbols to.
set(gencontrol_options "")
if(CPACK_HALLO_CROSSCOMPILING)
  file(GLOB programs "${tree}/usr/bin/*")
  execute_process(
    COMMAND "${CPACK_HALLO_OBJDUMP}" -p ${programs}
    OUTPUT_VARIABLE headers
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "GLIBC_[0-9.]+" glibc "${headers}")
  list(TRANSFORM glibc REPLACE "^GLIBC_" "")
  list(SORT glibc COMPARE NATURAL ORDER DESCENDING)
  list(GET glibc 0 glibc)
  # The C library's package is named after its soname: libc6 has libc.so.6,
  # libc6.1 has libc.so.6.1.
  if(NOT headers MATCHES "NEEDED +libc\\.so\\.([0-9.]+)")
    message(FATAL_ERROR "The programs need no C library: ${programs}")
  endif()
  set(gencontrol_options -- "-Vshlibs:Depends=libc${CMAKE_MATCH_1} (>= ${glibc})")
endif()

# debhelper's tools, one by one, in the order a Debian build runs them. What
# the builder's environment could change of them is fixed: the machine, no
# root needed (so root owns every entry whoever packs), and no debhelper
# setting of the builder's (DH_OPTIONS, DH_COMPAT, DH_ALWAYS_EXCLUDE, ...).
set(dh_env "${CMAKE_COMMAND}" -E env "DEB_HOST_ARCH=${architecture}" DEB_RULES_REQUIRES_ROOT=no
  --unset=DH_OPTIONS --unset=DH_COMPAT --unset=DH_ALWAYS_EXCLUDE --unset=DH_VERBOSE
  --unset=DH_QUIET --unset=DH_NO_ACT --unset=DH_INTERNAL_OPTIONS --unset=DEB_BUILD_OPTIONS
  --unset=DEB_BUILD_PROFILES)
function(debhelper tool)
  execute_process(
    COMMAND ${dh_env} "${CPACK_HALLO_${tool}}" "-p${name}" ${ARGN}
    WORKING_DIRECTORY "${work}"
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()
debhelper(DH_INSTALLDOCS)
debhelper(DH_INSTALLCHANGELOGS)
debhelper(DH_LINTIAN)
debhelper(DH_COMPRESS)
debhelper(DH_FIXPERMS)
if(NOT CPACK_HALLO_CROSSCOMPILING)
  debhelper(DH_SHLIBDEPS)
endif()
debhelper(DH_GENCONTROL ${gencontrol_options})
debhelper(DH_MD5SUMS)

# dpkg-deb only clamps to SOURCE_DATE_EPOCH (set before this runs) the dates
# that are later: every entry gets the one date itself.
include("${CMAKE_CURRENT_LIST_DIR}/../reproducible.cmake")
reproducible_tree("${tree}" "$ENV{SOURCE_DATE_EPOCH}")
# gzip, not xz: xz's output depends on how many threads compress it, which
# only dpkg 1.21.9 and later let a caller fix (--threads-max); deflate has
# one thread in every dpkg.
debhelper(DH_BUILDDEB "--destdir=${CPACK_PACKAGE_DIRECTORY}" "--filename=${CPACK_HALLO_DEB_FILE}"
  -- -Zgzip -z9)
set(deb "${CPACK_PACKAGE_DIRECTORY}/${CPACK_HALLO_DEB_FILE}")
include("${CMAKE_CURRENT_LIST_DIR}/../sha256-file.cmake")
write_sha256("${deb}")
