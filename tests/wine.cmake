# Under Wine the tests share one prefix and one server. Debian's wineserver
# quits the moment its last program has, so parallel tests would keep starting
# and stopping servers of their own and race them; one that persists serves
# them all and is stopped at the end. Wine makes the prefix on first use and
# says so on standard error, so that happens once, before any test looks.
if(NOT WINE_ENV)
  return()
endif()

# The server and the Windows services that wineboot starts stay in the
# background: their streams go to a log, or CTest would wait for them.
set(detached "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/wine.sh" detached "${CMAKE_CURRENT_BINARY_DIR}/wine.log")
add_test(NAME "wine: make the prefix folder"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${WINE_PREFIX}")
add_test(NAME "wine: start a server for the tests"
  COMMAND ${detached} ${WINE_ENV} "${WINESERVER}" --persistent=60)
add_test(NAME "wine: set up the prefix"
  COMMAND ${detached} ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
# Wine keeps its server's socket in a folder of its own under TMPDIR, named
# for the prefix's device and inode, which it never removes (and which
# cannot be in the build folder, as Wine's socket fails on a FUSE file
# system): the tests remove it when they stop the server.
add_test(NAME "wine: stop the server"
  COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/wine.sh" stop "${WINE_PREFIX}" ${WINE_ENV} "${WINESERVER}")
set_tests_properties("wine: make the prefix folder" PROPERTIES
  FIXTURES_SETUP wine-folder)
set_tests_properties("wine: start a server for the tests" PROPERTIES
  FIXTURES_REQUIRED wine-folder FIXTURES_SETUP wine-server)
set_tests_properties("wine: set up the prefix" PROPERTIES
  FIXTURES_REQUIRED wine-server FIXTURES_SETUP wine-prefix)
set_tests_properties("wine: stop the server" PROPERTIES
  FIXTURES_CLEANUP wine-server)

get_property(all_tests DIRECTORY PROPERTY TESTS)
list(FILTER all_tests EXCLUDE REGEX "^wine: ")
set_property(TEST ${all_tests} APPEND PROPERTY FIXTURES_REQUIRED wine-server wine-prefix)
