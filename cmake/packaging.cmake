# Packing the release: what every build records of its source, CPack's
# settings for the archive, the Debian and RPM packages, and the target
# packages, which packs them (cmake/scripts/pack.cmake).
# Every build records what it was built from, the commit and any changes to
# it (cmake/source-state.cmake): packing, signing, the image and SHA256SUMS
# check that what they take was built from the commit they publish. A
# checkout without git to read it records that it has no commit (GIT, the
# program that reads it, is found with the manual pages' date,
# cmake/manuals.cmake).
set(HALLO_SOURCE_STATE "${PROJECT_BINARY_DIR}/source-state")
# Where each workflow builds, in a folder named after it, as the presets
# have it: the image takes the static programs from there, and SHA256SUMS
# checks what each was built from.
set(HALLO_BUILD_ROOT "${PROJECT_SOURCE_DIR}/build" CACHE PATH
  "The folder of the workflows' build folders")
# The target is not named after its stamp: Ninja would take the two for one.
add_custom_target(record-source-state ALL
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DGIT=${GIT}"
    "-DOUTPUT=${HALLO_SOURCE_STATE}" -P "${PROJECT_SOURCE_DIR}/cmake/source-state.cmake"
  BYPRODUCTS "${HALLO_SOURCE_STATE}"
  VERBATIM)

# The release packages: the installed tree in a tar.gz (a zip for Windows),
# with a SHA-256 file beside it, and for Linux a Debian package too. Packed by
# the target `packages` (below), not by cpack alone.
set(HALLO_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages" CACHE PATH
  "Where the target packages writes the release packages")
# The Debian and RPM packages, each where targets.txt gives the machine an
# architecture for it (below).
set(deb_default OFF)
if(HALLO_ROW_DEBIAN AND NOT HALLO_ROW_DEBIAN STREQUAL -)
  set(deb_default ON)
endif()
set(rpm_default OFF)
if(HALLO_ROW_RPM AND NOT HALLO_ROW_RPM STREQUAL -)
  set(rpm_default ON)
endif()
option(HALLO_DEB "Make a Debian package beside the tar.gz" ${deb_default})
option(HALLO_RPM "Make an RPM package beside the tar.gz" ${rpm_default})
# The release files that this build packs, each with a SHA-256 file beside
# it, as the release names them for its row (release_packages,
# cmake/targets.cmake), less a package that its option turns off.
set(deb_architecture -)
if(HALLO_DEB)
  set(deb_architecture "${HALLO_ROW_DEBIAN}")
endif()
set(rpm_architecture -)
if(HALLO_RPM)
  set(rpm_architecture "${HALLO_ROW_RPM}")
endif()
release_packages(HALLO_PACKAGES "${PROJECT_VERSION}" "${HALLO_TARGET}" "${HALLO_GNU_TYPE}"
  "${deb_architecture}" "${rpm_architecture}")
set(HALLO_ARCHIVE "${HALLO_PACKAGES_ARCHIVE}")
set(HALLO_DEB_FILE "${HALLO_PACKAGES_DEB}")
set(HALLO_RPM_FILE "${HALLO_PACKAGES_RPM}")
set(HALLO_NPM_FILE "${HALLO_PACKAGES_NPM}")
set(package_DEB Debian)
set(package_RPM RPM)
foreach(kind IN ITEMS DEB RPM)
  if(HALLO_${kind} AND NOT HALLO_${kind}_FILE)
    message(FATAL_ERROR "targets.txt gives ${HALLO_GNU_TYPE} no ${package_${kind}} "
      "architecture: configure with -DHALLO_${kind}=OFF")
  endif()
endforeach()
archive_kind(archive_kind "${HALLO_GNU_TYPE}")
if(archive_kind STREQUAL "zip")
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
# CPack gives the name its extension.
string(REPLACE ".${archive_kind}" "" CPACK_PACKAGE_FILE_NAME "${HALLO_ARCHIVE}")
# CPack's work folder for this target alone, so that workflows for other
# targets can pack into the same folder at the same time.
set(CPACK_TOPLEVEL_TAG "${HALLO_TARGET}")
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Every CPACK_ value reaches cpack as it is written here, quotes and all.
set(CPACK_VERBATIM_VARIABLES ON)
# What the packages say of themselves; the license by its SPDX name.
set(HALLO_LICENSE MIT)
set(CPACK_HALLO_LICENSE "${HALLO_LICENSE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "probe that writes a fixed report and exits with status 1")
set(CPACK_PACKAGE_DESCRIPTION [[hallo writes the same 16 bytes on every run, "Hallo!", a newline and
"Result=-1" with no newline after it, and exits with status 1. It reads
no argument, no environment variable, no input and no file.

Since every byte it writes and its exit status are known in advance, it
checks a compiler, a linker, a loader, an emulator or a CI pipeline:
build or install it, run it, compare.]])
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The owner of every entry is root. CPack honours these from CMake 4.3; before
# that, packing under fakeroot gives the same.
set(CPACK_ARCHIVE_UID 0)
set(CPACK_ARCHIVE_GID 0)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/pack-reproducibly.cmake")
# Windows users check a program's Authenticode signature: with a certificate
# given, hallo.exe is signed before it is packed.
if(WIN32)
  list(APPEND CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/authenticode.cmake")
endif()
set(CPACK_HALLO_SOURCE_DIR "${PROJECT_SOURCE_DIR}")

# What packing runs besides CMake, as VAR PROGRAM PACKAGE: fakeroot, and for
# the Debian and RPM packages gzip, dpkg's tools and rpmbuild. (A checkout
# without git packs for its builder's own use; signing needs the commit.)
set(HALLO_PACK_PROGRAMS FAKEROOT fakeroot fakeroot)
# A tar.gz lists each folder once: it is written again where CPack wrote
# one again for each component in it (cmake/scripts/archive-once.cmake).
if(CPACK_GENERATOR STREQUAL "TGZ")
  list(APPEND CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/archive-once.cmake")
  list(APPEND HALLO_PACK_PROGRAMS TAR tar tar GZIP gzip gzip)
endif()
set(HALLO_DEB_PROGRAMS "")

# For Linux, the Debian package hallo_VERSION_ARCH.deb as well, and for the
# machines that RPM distributions ship, hallo-VERSION-1.ARCH.rpm: once the
# archive is packed, cmake/scripts/deb-package.cmake and
# cmake/scripts/rpm-package.cmake make them from what the install rule
# installs, with debhelper and rpmbuild.
set(HALLO_RPM_PROGRAMS "")
set(CPACK_PACKAGE_CONTACT "hallo maintainers <maintainers@users.noreply.c-seed-0b852623.example>"
  CACHE STRING "Who answers for the packages: their Maintainer and Packager")
if(HALLO_DEB OR HALLO_RPM)
  set(CPACK_HALLO_BINARY_DIR "${PROJECT_BINARY_DIR}")
  # For the manual pages, which both keep compressed.
  if(NOT "GZIP" IN_LIST HALLO_PACK_PROGRAMS)
    list(APPEND HALLO_PACK_PROGRAMS GZIP gzip gzip)
  endif()
endif()
if(HALLO_DEB)
  list(APPEND CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/deb-package.cmake")
  set(CPACK_HALLO_DEB_ARCHITECTURE "${HALLO_ROW_DEBIAN}")
  set(CPACK_HALLO_DEB_FILE "${HALLO_DEB_FILE}")
  set(CPACK_HALLO_CROSSCOMPILING "${CMAKE_CROSSCOMPILING}")
  set(CPACK_HALLO_OBJDUMP "${CMAKE_OBJDUMP}")
  # debhelper's tools, and the dpkg tools they run.
  list(APPEND HALLO_DEB_PROGRAMS DPKG_DEB dpkg-deb dpkg DPKG_GENCONTROL dpkg-gencontrol dpkg-dev
    DH_INSTALLDOCS dh_installdocs debhelper DH_INSTALLCHANGELOGS dh_installchangelogs debhelper
    DH_LINTIAN dh_lintian debhelper DH_COMPRESS dh_compress debhelper
    DH_FIXPERMS dh_fixperms debhelper DH_GENCONTROL dh_gencontrol debhelper
    DH_MD5SUMS dh_md5sums debhelper DH_BUILDDEB dh_builddeb debhelper)
  if(NOT CMAKE_CROSSCOMPILING)
    list(APPEND HALLO_DEB_PROGRAMS DPKG_SHLIBDEPS dpkg-shlibdeps dpkg-dev
      DH_SHLIBDEPS dh_shlibdeps debhelper)
  endif()
endif()
# The RPM recipe, for the RPM package and for the source tarball.
include("${CMAKE_CURRENT_LIST_DIR}/rpm-recipe.cmake")
set(HALLO_RPM_RECIPE "${PROJECT_BINARY_DIR}/${PROJECT_NAME}.spec")
hallo_rpm_recipe("${HALLO_RPM_RECIPE}")
if(HALLO_RPM)
  list(APPEND CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/rpm-package.cmake")
  set(CPACK_HALLO_RPM_RECIPE "${HALLO_RPM_RECIPE}")
  set(CPACK_HALLO_RPM_ARCHITECTURE "${HALLO_ROW_RPM}")
  set(CPACK_HALLO_RPM_FILE "${HALLO_RPM_FILE}")
  list(APPEND HALLO_RPM_PROGRAMS RPMBUILD rpmbuild rpm)
endif()
# A WebAssembly module is an npm package too, hallo-wasi-VERSION.tgz, whose
# command runs it under Node: cmake/scripts/npm.cmake packs it with npm pack
# once the archive is packed, from wasm/package.json.in.
if(HALLO_NPM_FILE)
  list(APPEND CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/npm.cmake")
  set(CPACK_HALLO_NPM_FILE "${HALLO_NPM_FILE}")
  set(CPACK_HALLO_PACKAGE_JSON "${PROJECT_BINARY_DIR}/npm/package.json")
  configure_file(wasm/package.json.in "${CPACK_HALLO_PACKAGE_JSON}" @ONLY)
  list(APPEND HALLO_PACK_PROGRAMS NPM npm npm)
  set(CPACK_HALLO_BINARY_DIR "${PROJECT_BINARY_DIR}")
endif()
include(CPack)

# How the release is packed, followed by the folder to pack into: cpack under
# fakeroot (cmake/scripts/pack.cmake), once all it runs is found. The target
# `packages` packs into HALLO_PACKAGE_DIRECTORY, the package tests into a
# folder of their own.
string(JOIN , programs ${HALLO_PACK_PROGRAMS})
string(JOIN , deb_programs ${HALLO_DEB_PROGRAMS})
string(JOIN , rpm_programs ${HALLO_RPM_PROGRAMS})
string(JOIN , files ${HALLO_PACKAGES})
# Packing, the source release and SHA256SUMS each run with a scratch folder
# of their own that goes however they end, interrupted too
# (cmake/scripts/scratch.sh): what signing copies and what it has not signed
# yet is there.
require_programs("Packing" PROGRAMS BASH bash bash)
set(HALLO_SCRATCH_COMMAND "${BASH}" "${PROJECT_SOURCE_DIR}/cmake/scripts/scratch.sh")
set(HALLO_PACK_COMMAND ${HALLO_SCRATCH_COMMAND} "${CMAKE_COMMAND}"
  "-DCONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake"
  "-DBUILD_CONFIG=$<CONFIG>"
  "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "-DGIT=${GIT}"
  "-DSTATE=${HALLO_SOURCE_STATE}"
  "-DSYSROOT=$<TARGET_PROPERTY:hallo,HALLO_SYSROOT>"
  "-DGNU_TYPE=${HALLO_GNU_TYPE}"
  "-DFILES=${files}"
  "-DPROGRAMS=${programs}"
  "-DDEB_PROGRAMS=${deb_programs}"
  "-DRPM_PROGRAMS=${rpm_programs}"
  "-DRPM=${HALLO_RPM_FILE}"
  -P "${PROJECT_SOURCE_DIR}/cmake/scripts/pack.cmake" --)
add_custom_target(packages
  COMMAND ${HALLO_PACK_COMMAND} "${PROJECT_BINARY_DIR}/pack" "${HALLO_PACKAGE_DIRECTORY}"
  DEPENDS hallo
  USES_TERMINAL
  VERBATIM)
add_dependencies(packages record-source-state)
if(TARGET dated-manuals)
  add_dependencies(packages dated-manuals)
endif()
# The checker, which the packages hold beside the program on Linux.
if(TARGET hallo-check)
  add_dependencies(packages hallo-check)
endif()
