# Packs the release with cpack into DIRECTORY:
#
#   cmake -DCONFIG=CPackConfig.cmake -DPROGRAMS=... [-DDEB_PROGRAMS=...]
#         [-DRPM_PROGRAMS=...] -P pack.cmake -- DIRECTORY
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

include("${CMAKE_CURRENT_LIST_DIR}/require.cmake")
string(REPLACE , ";" PROGRAMS "${PROGRAMS}")
string(REPLACE , ";" DEB_PROGRAMS "${DEB_PROGRAMS}")
string(REPLACE , ";" RPM_PROGRAMS "${RPM_PROGRAMS}")
require_programs("Packing" PROGRAMS ${PROGRAMS})
if(DEB_PROGRAMS)
  require_programs("The Debian package"
    NOTE ". To pack the tar.gz alone, configure with -DHALLO_DEB=OFF"
    PROGRAMS ${DEB_PROGRAMS})
endif()
if(RPM_PROGRAMS)
  require_programs("The RPM package"
    NOTE ". To pack without it, configure with -DHALLO_RPM=OFF"
    PROGRAMS ${RPM_PROGRAMS})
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

