# stage_usr(TREE): what the install rule installs, into TREE/usr, as the
# Linux packages hold it. It is cmake --install of the build that cpack
# packs, so the program is the very bytes of the archive's bin/hallo. Manual
# pages are kept compressed, with no name and no time in the gzip header, as
# both Debian and RPM distributions keep them. CPack runs this from its post-
# build scripts, where cmake/pack.cmake gave gzip's path as CPACK_HALLO_GZIP.
# Both packages carry the release history, so its latest entry must be this
# version.
function(stage_usr tree)
  file(STRINGS "${CPACK_HALLO_SOURCE_DIR}/changelog" latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "changelog: the latest entry is '${latest}', "
      "not ${CPACK_PACKAGE_VERSION}: add one")
  endif()
  file(REMOVE_RECURSE "${tree}")
  set(config "")
  if(CPACK_BUILD_CONFIG)
    set(config --config "${CPACK_BUILD_CONFIG}")
  endif()
  set(ENV{DESTDIR} "${tree}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${CPACK_HALLO_BINARY_DIR}" --prefix /usr ${config}
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
  unset(ENV{DESTDIR})
  file(GLOB_RECURSE pages "${tree}/usr/share/man/*")
  foreach(page IN LISTS pages)
    execute_process(
      COMMAND "${CPACK_HALLO_GZIP}" -9n "${page}"
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endfunction()
