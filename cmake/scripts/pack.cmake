# Packs the release with cpack, in the folder WORK, and puts the release
# files FILES, each with its SHA-256 file, into DIRECTORY:
#
#   cmake -DCONFIG=CPackConfig.cmake -DBUILD_CONFIG=Release -DSOURCE_DIR=...
#         -DGIT=... -DSTATE=... [-DSYSROOT=... -DGNU_TYPE=...] -DFILES=... -DPROGRAMS=... [-DDEB_PROGRAMS=...]
#         [-DRPM_PROGRAMS=... -DRPM=FILE] -P pack.cmake -- WORK DIRECTORY
#
# BUILD_CONFIG is the configuration to pack, which a multi-config build
# must be told (cpack -C), and a single-config one is anyway.
# PROGRAMS is what packing runs, as VAR,PROGRAM,PACKAGE,... (commas, as a
# list would not survive a command line), DEB_PROGRAMS and RPM_PROGRAMS what
# the Debian and the RPM package need besides. All are found first, or
# packing stops naming what is missing; cpack gets each path as
# CPACK_HALLO_VAR. FILES (commas too) are the names of the release files,
# which the folder then holds and nothing else of this target's: CPack's own
# work stays in WORK, and a packing that fails leaves no older file of this
# target behind under a release name.
#
# GIT reads a checkout's commit, and the packages' date (CPACK_HALLO_GIT).
# SYSROOT, where the program is linked against one, is checked again as the
# build checked it (cmake/sysroot.cmake), for the machine GNU_TYPE.
# STATE is what the build recorded of its source (cmake/source-state.cmake):
# the packages hold what was built, so the tree must still be that. Packed
# from a work tree with changes, they are for the builder's own use: never
# signed, and never listed in SHA256SUMS.
#
# cpack runs under fakeroot. CPack before CMake 4.3 records the packing user
# as the owner of every entry of an archive; under fakeroot every packer is
# root, as the packages say whoever packs them, and needs no root to be so.
#
# With HALLO_SIGNING_KEY in the environment, the RPM package FILE is signed
# afterwards with that key of the builder's GnuPG keyring, outside fakeroot,
# where gpg's agent lives, and checked against that key alone; with
# HALLO_AUTHENTICODE_CERT, the Windows program is signed before it is packed
# (cmake/scripts/authenticode.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../tool-locale.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../signing.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../source-state.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../script-support.cmake")
string(REPLACE , ";" PROGRAMS "${PROGRAMS}")
string(REPLACE , ";" DEB_PROGRAMS "${DEB_PROGRAMS}")
string(REPLACE , ";" RPM_PROGRAMS "${RPM_PROGRAMS}")
string(REPLACE , ";" FILES "${FILES}")
require_programs("Packing" PROGRAMS ${PROGRAMS})
if(DEB_PROGRAMS)
  require_programs("The Debian package"
    NOTE ". To pack without it, configure with -DHALLO_DEB=OFF"
    PROGRAMS ${DEB_PROGRAMS})
endif()
if(RPM_PROGRAMS)
  require_programs("The RPM package"
    NOTE ". To pack without it, configure with -DHALLO_RPM=OFF"
    PROGRAMS ${RPM_PROGRAMS})
endif()

script_arguments(arguments)
list(POP_FRONT arguments work directory)

# The sysroot that the program was linked against is still what is pinned.
if(SYSROOT)
  include("${CMAKE_CURRENT_LIST_DIR}/../sysroot.cmake")
  sysroot_check("${SYSROOT}" "${GNU_TYPE}")
endif()

# What was built is what the tree is now, or the build is stale.
source_state("${SOURCE_DIR}" "${GIT}")
source_state_recorded(built "${STATE}")
if(NOT built STREQUAL source_state_text)
  message(FATAL_ERROR "The build was made from ${built}, and the source is now "
    "${source_state_text}: build it again before packing")
endif()
if(source_changes OR NOT source_commit)
  if(signing_requested)
    require_committed("A signed release" "${SOURCE_DIR}" "${GIT}"
      ", or unset HALLO_SIGNING_KEY and HALLO_AUTHENTICODE_CERT to pack for your own use")
  endif()
  message(WARNING "Packing ${source_state_text}: these packages are for your own use, "
    "and are never signed or listed in SHA256SUMS")
endif()

# The release key, and rpm's signing command, found before anything is packed.
if(RPM AND signing_key)
  signing_require_rpm()
endif()

# Neither an older file of this target's nor one of CPack's is left where
# the release files go.
file(MAKE_DIRECTORY "${directory}" "${work}")
foreach(name IN LISTS FILES)
  file(REMOVE "${directory}/${name}" "${directory}/${name}.sha256" "${work}/${name}"
    "${work}/${name}.sha256")
endforeach()

set(found ${PROGRAMS} ${DEB_PROGRAMS} ${RPM_PROGRAMS})
set(paths -D "CPACK_HALLO_GIT=${GIT}")
while(found)
  list(POP_FRONT found var program package)
  list(APPEND paths -D "CPACK_HALLO_${var}=${${var}}")
endwhile()
# cpack builds the build's preinstall target first: two packings of one
# build at once, into whatever folders, would build in one tree at once.
# They take turns.
get_filename_component(build "${CONFIG}" DIRECTORY)
file(LOCK "${build}/pack.lock" GUARD PROCESS)
execute_process(
  COMMAND "${FAKEROOT}" -- "${CMAKE_CPACK_COMMAND}" --config "${CONFIG}" -C "${BUILD_CONFIG}"
    -B "${work}" ${paths}
  COMMAND_ERROR_IS_FATAL ANY)

# rpm's own signing command, given the key and gpg by macros, then the
# signature checked against the release key alone. Its SHA-256 file is then
# the signed package's. A package that is not so signed is removed, not
# left under its release name unsigned.
# It is signed in the scratch folder, which goes with it if the signing is
# interrupted, and comes back to WORK once it is signed.
if(RPM AND signing_key)
  signing_scratch(scratch)
  file(COPY_FILE "${work}/${RPM}" "${scratch}/${RPM}")
  file(REMOVE "${work}/${RPM}" "${work}/${RPM}.sha256")
  signing_fingerprint(fingerprint)
  signing_publish("${scratch}" "${RPM}" "${work}"
    "${RPM} is not signed with ${signing_key} (${fingerprint}), and is removed" RPM SHA256)
endif()

foreach(name IN LISTS FILES)
  foreach(file IN ITEMS "${name}" "${name}.sha256")
    if(NOT EXISTS "${work}/${file}")
      message(FATAL_ERROR "cpack made no ${file} in ${work}")
    endif()
    file(COPY_FILE "${work}/${file}" "${directory}/${file}")
    file(REMOVE "${work}/${file}")
  endforeach()
endforeach()
