# The launcher checker, hallo-check (check/): a program of the project's
# own, in C++ on the C library alone, as hallo is, that runs a command
# starting hallo in every case of its table (check/cases.txt) and says of
# each whether it gave back what hallo gives. It ships beside hallo on
# Linux, with its table, the expectation files of the launchers that the
# README covers (check/expect/) and its manual page.
#
# It is a Linux program (each case is a session, process groups and a
# terminal of its own). A build for Windows or WebAssembly, whose tests run
# their program through it, builds one for this machine, in the build
# folder's host-check/: HALLO_CHECK is how the tests start the checker, of
# either kind.
set(HALLO_CHECK_SOURCES check/hallo-check.cpp check/bytes.cpp check/run.cpp check/table.cpp
  check/verdict.cpp)
# The data's folder, from the program's: the checker finds it so, installed
# or in the build folder, which holds both as an install does.
set(check_data "${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/check")
file(RELATIVE_PATH check_data_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${check_data}")
file(GLOB check_expect_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/check/expect/*.txt")

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(HALLO_CHECK "")
  if(BUILD_TESTING)
    # The whole project, configured for this machine as it would be without
    # a toolchain file, builds its checker alone.
    include(ExternalProject)
    set(host "${PROJECT_BINARY_DIR}/host-check")
    ExternalProject_Add(host-check
      SOURCE_DIR "${PROJECT_SOURCE_DIR}"
      BINARY_DIR "${host}"
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
        "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
        "-DHALLO_PACKAGE_DIRECTORY=${host}/packages"
      BUILD_COMMAND "${CMAKE_COMMAND}" --build "${host}" --target hallo-check --config Release
      BUILD_ALWAYS TRUE
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS "${host}/${CMAKE_INSTALL_BINDIR}/hallo-check")
    set(HALLO_CHECK "${host}/${CMAKE_INSTALL_BINDIR}/hallo-check")
  endif()
  return()
endif()

add_executable(hallo-check ${HALLO_CHECK_SOURCES})
target_link_libraries(hallo-check PRIVATE hallo_options)
# Its files are read with 64-bit offsets on every machine, as Debian asks of
# a 32-bit one.
target_compile_definitions(hallo-check PRIVATE
  "HALLO_CHECK_VERSION=\"${PROJECT_VERSION}\"" "HALLO_CHECK_DATA=\"${check_data_from_bin}\""
  _FILE_OFFSET_BITS=64)
# Fortified, as Debian's hardening asks, unless the builder's own flags are;
# glibc fortifies only what is optimised.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  target_compile_definitions(hallo-check PRIVATE "$<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>")
endif()
set_target_properties(hallo-check PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "$<1:${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}>"
  POSITION_INDEPENDENT_CODE ON)
hallo_link_as_shipped(hallo-check)
link_dynamically(hallo-check)
foreach(file IN ITEMS "${PROJECT_SOURCE_DIR}/check/cases.txt" ${check_expect_files})
  file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}/check" "${file}")
  configure_file("${file}" "${PROJECT_BINARY_DIR}/${check_data}/${name}" COPYONLY)
endforeach()
set(HALLO_CHECK ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:hallo-check>")

# Each file a component of its own, as every installed file is
# (cmake/program.cmake).
install(TARGETS hallo-check COMPONENT checker)
install(FILES check/cases.txt DESTINATION "${check_data}" COMPONENT checker-cases)
foreach(file IN LISTS check_expect_files)
  get_filename_component(name "${file}" NAME_WE)
  install(FILES "${file}" DESTINATION "${check_data}/expect" COMPONENT "checker-expect-${name}")
endforeach()
