# cpack runs this once it has packed the tar.gz. CPack before CMake 3.31
# writes a folder again for each component installed into it, and every
# installed file is a component of its own (cmake/program.cmake): bin/ and
# share/ came once for each file under them. The archive is then written
# again from its own entries, each once, where it first is, so in CPack's
# order, with the modes, the owner and the date that CPack's staged tree had
# (cmake/scripts/pack-reproducibly.cmake). An archive that lists each entry
# once already is left as CPack wrote it. cmake/scripts/pack.cmake gives
# tar's and gzip's paths as CPACK_HALLO_TAR and CPACK_HALLO_GZIP.
include("${CMAKE_CURRENT_LIST_DIR}/../reproducible.cmake")
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "[.]tar[.]gz$")
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar tf "${archive}"
    OUTPUT_VARIABLE entries
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "\n$" "" entries "${entries}")
  string(REPLACE "\n" ";" entries "${entries}")
  set(once "${entries}")
  list(REMOVE_DUPLICATES once)
  if(once STREQUAL entries)
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/archive-once")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar xf "${archive}"
    WORKING_DIRECTORY "${tree}"
    COMMAND_ERROR_IS_FATAL ANY)
  reproducible_tree("${tree}" "$ENV{SOURCE_DATE_EPOCH}")
  list(JOIN once "\n" listing)
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/archive-once.txt" "${listing}\n")
  # GNU tar's own format, which needs no extended header for a date or an
  # owner; gzip without a name or a time in its header.
  execute_process(
    COMMAND "${CPACK_HALLO_TAR}" --create --file=- --format=gnu --no-recursion
      --owner=root:0 --group=root:0 "--mtime=@$ENV{SOURCE_DATE_EPOCH}" --directory "${tree}"
      --verbatim-files-from "--files-from=${CPACK_TOPLEVEL_DIRECTORY}/archive-once.txt"
    COMMAND "${CPACK_HALLO_GZIP}" -9n
    OUTPUT_FILE "${archive}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}" "${CPACK_TOPLEVEL_DIRECTORY}/archive-once.txt")
endforeach()
