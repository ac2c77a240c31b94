# install_build(DESTDIR PREFIX): what the install rule of the build that cpack
# packs installs, into DESTDIR under PREFIX, of the configuration cpack packs
# (a multi-config build installs nothing unless it is named). The Debian and
# npm packages are made of it, as the archive is.
function(install_build destdir prefix)
  set(config "")
  if(CPACK_BUILD_CONFIG)
    set(config --config "${CPACK_BUILD_CONFIG}")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${destdir}"
      "${CMAKE_COMMAND}" --install "${CPACK_HALLO_BINARY_DIR}" --prefix "${prefix}" ${config}
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()
