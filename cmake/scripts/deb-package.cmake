# cpack runs this once it has packed the archive, to make the Debian package
# with a SHA-256 file beside it, as CPack writes one beside the archive. It
# holds what the install rule installs, into /usr: the very files the archive
# holds. CPack's own DEB generator takes its members' modes from the packer's
# umask; here every file gets the packages' modes and the one date
# SOURCE_DATE_EPOCH (set before this runs), and dpkg-deb, Debian's own tool,
# records root as the owner and sorts the members, so that the same source
# gives the same bytes. cmake/scripts/pack.cmake gives the paths of
# dpkg's tools as CPACK_HALLO_DPKG_DEB and so on.

set(name "${CPACK_PACKAGE_NAME}")
set(version "${CPACK_PACKAGE_VERSION}")
set(source "${CPACK_HALLO_SOURCE_DIR}")
set(architecture "${CPACK_HALLO_DEB_ARCHITECTURE}")
set(tree "${CPACK_TOPLEVEL_DIRECTORY}/deb")
set(doc "${tree}/usr/share/doc/${name}")

if(NOT architecture OR architecture STREQUAL -)
  message(FATAL_ERROR "targets.txt names no Debian architecture for this target. "
    "To pack without it, configure with -DHALLO_DEB=OFF")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../changelog.cmake")
changelog_require_latest("${source}" "${name}" "${version}")

# What the install rule installs, into /usr: cmake --install of the build
# that cpack packs, so the program is the very bytes of the archive's
# bin/hallo. Manual pages are kept compressed, with no name and no time in
# the gzip header, as Debian keeps them.
file(REMOVE_RECURSE "${tree}")
include("${CMAKE_CURRENT_LIST_DIR}/../install-build.cmake")
install_build("${tree}" /usr)
file(GLOB_RECURSE pages "${tree}/usr/share/man/*")
foreach(page IN LISTS pages)
  execute_process(
    COMMAND "${CPACK_HALLO_GZIP}" -9n "${page}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(MAKE_DIRECTORY "${doc}" "${tree}/DEBIAN")

# The release history, gzipped as Debian keeps it.
execute_process(
  COMMAND "${CPACK_HALLO_GZIP}" -9n --stdout "${source}/changelog"
  OUTPUT_FILE "${doc}/changelog.gz"
  COMMAND_ERROR_IS_FATAL ANY)

# The copyright file in Debian's machine-readable form, its notice and
# license text taken from LICENSE.
file(READ "${source}/LICENSE" license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no 'Copyright (c) YEAR HOLDER' line before the license text")
endif()
set(notice "${CMAKE_MATCH_1}")
# A field's text of several lines: each line starts with a space, and an
# empty one is a lone dot.
function(field_text var text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
field_text(license "${CMAKE_MATCH_2}")
file(WRITE "${doc}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${name}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${notice}\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${license}\n")

file(MAKE_DIRECTORY "${tree}/usr/share/lintian/overrides")
file(COPY_FILE "${source}/packaging/${name}.lintian-overrides" "${tree}/usr/share/lintian/overrides/${name}")

# The lowest C library with every symbol version the programs need. Natively
# dpkg-shlibdeps knows, from the symbols file of the libc6 installed here. A
# cross target's libc6 is not installed, so there it is the newest GLIBC_
# version the programs ask for, which is what libc6's symbols file maps each
# of its symbols to.
file(GLOB programs "${tree}/usr/bin/*")
if(CPACK_HALLO_CROSSCOMPILING)
  execute_process(
    COMMAND "${CPACK_HALLO_OBJDUMP}" -p ${programs}
    OUTPUT_VARIABLE headers
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "GLIBC_[0-9.]+" glibc "${headers}")
  list(TRANSFORM glibc REPLACE "^GLIBC_" "")
  list(SORT glibc COMPARE NATURAL ORDER DESCENDING)
  list(GET glibc 0 glibc)
  # The C library's package is named after its soname: libc6 has libc.so.6,
  # and Alpha's libc6.1 has libc.so.6.1.
  if(NOT headers MATCHES "NEEDED +libc\\.so\\.([0-9.]+)")
    message(FATAL_ERROR "The programs need no C library: ${programs}")
  endif()
  set(depends "libc${CMAKE_MATCH_1} (>= ${glibc})")
else()
  # dpkg-shlibdeps reads the package's name from a source tree's control file.
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
  file(WRITE "${work}/debian/control" "Source: ${name}\n\nPackage: ${name}\nArchitecture: any\n")
  list(TRANSFORM programs PREPEND -e)
  execute_process(
    COMMAND "${CPACK_HALLO_DPKG_SHLIBDEPS}" -O ${programs}
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE depends
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
endif()

# The control file is dpkg-gencontrol's, from a control file of a source
# package's form, as a Debian build writes it: it counts Installed-Size,
# with DEBIAN still empty, and orders the fields.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/debian-source")
file(REMOVE_RECURSE "${work}")
field_text(description "${CPACK_PACKAGE_DESCRIPTION}")
file(WRITE "${work}/debian/control"
  "Source: ${name}\n"
  "Section: utils\n"
  "Priority: optional\n"
  "Maintainer: ${CPACK_PACKAGE_CONTACT}\n"
  "\n"
  "Package: ${name}\n"
  "Architecture: any\n"
  "Depends: \${shlibs:Depends}\n"
  "Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n"
  "${description}\n")
file(COPY_FILE "${source}/changelog" "${work}/debian/changelog")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DEB_HOST_ARCH=${architecture}"
    "${CPACK_HALLO_DPKG_GENCONTROL}" "-p${name}" "-P${tree}" "-Vshlibs:Depends=${depends}"
    -fdebian/files
  WORKING_DIRECTORY "${work}"
  COMMAND_ERROR_IS_FATAL ANY)

# md5sums lists each file's digest.
file(GLOB_RECURSE entries RELATIVE "${tree}" "${tree}/*")
list(FILTER entries EXCLUDE REGEX "^DEBIAN/")
list(SORT entries)
set(md5sums "")
foreach(path IN LISTS entries)
  file(MD5 "${tree}/${path}" md5)
  string(APPEND md5sums "${md5}  ${path}\n")
endforeach()
file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")

# dpkg-deb dates members no later than SOURCE_DATE_EPOCH, so none keeps the
# time it was made.
include("${CMAKE_CURRENT_LIST_DIR}/../reproducible.cmake")
reproducible_tree("${tree}" "$ENV{SOURCE_DATE_EPOCH}")
# gzip, not xz: xz's output depends on how many threads compress it, which
# only dpkg 1.21.9 and later let a caller fix (--threads-max); deflate has
# one thread in every dpkg.
set(deb "${CPACK_PACKAGE_DIRECTORY}/${CPACK_HALLO_DEB_FILE}")
execute_process(
  COMMAND "${CPACK_HALLO_DPKG_DEB}" --root-owner-group -Zgzip -z9 --build "${tree}" "${deb}"
  OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)
include("${CMAKE_CURRENT_LIST_DIR}/../sha256-file.cmake")
write_sha256("${deb}")
