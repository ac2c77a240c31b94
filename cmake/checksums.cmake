# Writes DIRECTORY/SHA256SUMS, one sha256sum line for each package there, in
# the order of their names:
#
#   cmake -P checksums.cmake -- DIRECTORY
#
# A package is a file with its own SHA-256 file beside it, which it must
# still match: a stale one means a package was packed again without it.
# With HALLO_SIGNING_KEY in the environment, gpg then signs the list with
# that key of the builder's keyring, into SHA256SUMS.asc; without it, an
# older signature is removed, as it would sign another list.
include("${CMAKE_CURRENT_LIST_DIR}/require.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/signing.cmake")
math(EXPR last "${CMAKE_ARGC} - 1")
set(DIRECTORY "${CMAKE_ARGV${last}}")

file(GLOB sums RELATIVE "${DIRECTORY}" "${DIRECTORY}/*.sha256")
list(SORT sums)
set(list "")
foreach(sum IN LISTS sums)
  string(REGEX REPLACE "[.]sha256$" "" package "${sum}")
  file(SHA256 "${DIRECTORY}/${package}" sha256)
  file(READ "${DIRECTORY}/${sum}" recorded)
  if(NOT recorded STREQUAL "${sha256}  ${package}\n")
    message(FATAL_ERROR "${DIRECTORY}/${package} does not match ${sum}: pack it again")
  endif()
  string(APPEND list "${recorded}")
endforeach()
if(NOT list)
  message(FATAL_ERROR "${DIRECTORY} holds no package: run the package workflows first")
endif()
file(WRITE "${DIRECTORY}/SHA256SUMS" "${list}")
message(STATUS "Wrote ${DIRECTORY}/SHA256SUMS")

set(signature "${DIRECTORY}/SHA256SUMS.asc")
file(REMOVE "${signature}")
if(signing_key)
  require_programs("Signing SHA256SUMS" PROGRAMS GPG gpg gnupg GPG_AGENT gpg-agent gnupg)
  execute_process(
    COMMAND "${GPG}" --batch --yes --local-user "${signing_key}" --armor --detach-sign
      --output "${signature}" "${DIRECTORY}/SHA256SUMS"
    COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "Wrote ${signature}")
endif()
