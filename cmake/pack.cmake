# Packs the release with cpack into DIRECTORY:
#
#   cmake -DCONFIG=CPackConfig.cmake -DPROGRAMS=... [-DDEB_PROGRAMS=...]
#         [-DRPM_PROGRAMS=... -DRPM=FILE] -P pack.cmake -- DIRECTORY
#
# PROGRAMS is what packing runs, as VAR,PROGRAM,PACKAGE,... (commas, as a
# list would not survive a command line), DEB_PROGRAMS and RPM_PROGRAMS what
# the Debian and the RPM package need besides. All are found first, or
# packing stops naming what is missing; cpack gets each path as
# CPACK_HALLO_VAR.
#
# cpack runs under fakeroot. CPack before CMake 4.3 records the packing user
# as the owner of every entry of an archive; under fakeroot every packer is
# root, as the packages say whoever packs them, and needs no root to be so.
#
# With HALLO_SIGNING_KEY in the environment, the RPM package FILE is signed
# afterwards with that key of the builder's GnuPG keyring, outside fakeroot,
# where gpg's agent lives.
include("${CMAKE_CURRENT_LIST_DIR}/require.cmake")
string(REPLACE , ";" PROGRAMS "${PROGRAMS}")
string(REPLACE , ";" DEB_PROGRAMS "${DEB_PROGRAMS}")
string(REPLACE , ";" RPM_PROGRAMS "${RPM_PROGRAMS}")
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
include("${CMAKE_CURRENT_LIST_DIR}/signing.cmake")
if(RPM AND signing_key)
  require_programs("Signing the RPM package"
    PROGRAMS RPMSIGN rpmsign rpm GPG gpg gnupg GPG_AGENT gpg-agent gnupg)
endif()

set(found ${PROGRAMS} ${DEB_PROGRAMS} ${RPM_PROGRAMS})
set(paths "")
while(found)
  list(POP_FRONT found var program package)
  list(APPEND paths -D "CPACK_HALLO_${var}=${${var}}")
endwhile()

math(EXPR last "${CMAKE_ARGC} - 1")
set(directory "${CMAKE_ARGV${last}}")

execute_process(
  COMMAND "${FAKEROOT}" -- "${CMAKE_CPACK_COMMAND}" --config "${CONFIG}" -B "${directory}" ${paths}
  COMMAND_ERROR_IS_FATAL ANY)

# rpm's own signing command, given the key and gpg by macros; its SHA-256
# file is then the signed package's.
if(RPM AND signing_key)
  set(rpm "${directory}/${RPM}")
  execute_process(
    COMMAND "${RPMSIGN}" --addsign
      --define "_gpg_name ${signing_key}"
      --define "__gpg ${GPG}"
      "${rpm}"
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
  file(SHA256 "${rpm}" sha256)
  file(WRITE "${rpm}.sha256" "${sha256}  ${RPM}\n")
endif()
