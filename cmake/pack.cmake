# Packs the release with cpack into DIRECTORY:
#
#   cmake -DCONFIG=CPackConfig.cmake -DPROGRAMS=... [-DNOTE=...] -P pack.cmake -- DIRECTORY
#
# PROGRAMS is what packing runs, as VAR,PROGRAM,PACKAGE,... (commas, as a
# list would not survive a command line). All are found first, or NOTE ends
# the message that names what is missing; cpack gets each path as
# CPACK_HALLO_VAR.
#
# cpack runs under fakeroot. CPack before CMake 4.3 records the packing user
# as the owner of every entry of an archive; under fakeroot every packer is
# root, as the packages say whoever packs them, and needs no root to be so.
include("${CMAKE_CURRENT_LIST_DIR}/require.cmake")
string(REPLACE , ";" PROGRAMS "${PROGRAMS}")
require_programs("Packing" NOTE "${NOTE}" PROGRAMS ${PROGRAMS})

set(paths "")
while(PROGRAMS)
  list(POP_FRONT PROGRAMS var program package)
  list(APPEND paths -D "CPACK_HALLO_${var}=${${var}}")
endwhile()

math(EXPR last "${CMAKE_ARGC} - 1")
set(directory "${CMAKE_ARGV${last}}")

execute_process(
  COMMAND "${FAKEROOT}" -- "${CMAKE_CPACK_COMMAND}" --config "${CONFIG}" -B "${directory}" ${paths}
  COMMAND_ERROR_IS_FATAL ANY)
