# The manual pages, which every Unix-like build installs (the program's,
# and the checker's beside it), each a component of its own as every
# installed file is (cmake/program.cmake). They are installed from the
# build folder's man/, dated by the source as the packages are
# (cmake/scripts/date-manual.cmake), and written on every build, since the
# date moves with each commit; packing waits for them. They come before
# packing, as CPack packs the components that it knows when it is included.
# git reads the source's commit and date, here and for packing.
if(EXISTS "${PROJECT_SOURCE_DIR}/.git")
  find_program(GIT git)
endif()
set(HALLO_MANUALS "")
if(NOT WIN32)
  list(APPEND HALLO_MANUALS hallo.1 manual)
endif()
if(TARGET hallo-check)
  list(APPEND HALLO_MANUALS check/hallo-check.1 checker-manual)
endif()
set(HALLO_MANUAL_DIRECTORY "${PROJECT_BINARY_DIR}/man")
set(pages "")
set(dated "")
while(HALLO_MANUALS)
  list(POP_FRONT HALLO_MANUALS page component)
  get_filename_component(name "${page}" NAME)
  list(APPEND pages "${PROJECT_SOURCE_DIR}/${page}")
  list(APPEND dated "${HALLO_MANUAL_DIRECTORY}/${name}")
  install(FILES "${HALLO_MANUAL_DIRECTORY}/${name}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
    COMPONENT "${component}")
endwhile()
if(pages)
  add_custom_target(dated-manuals ALL
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DGIT=${GIT}"
      -P "${PROJECT_SOURCE_DIR}/cmake/scripts/date-manual.cmake" -- "${HALLO_MANUAL_DIRECTORY}" ${pages}
    BYPRODUCTS ${dated}
    VERBATIM)
endif()
