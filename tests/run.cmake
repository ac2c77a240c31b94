# Every program of the build in every case of hallo-check's table
# (check/cases.txt), and what the install rule installs.
foreach(program IN LISTS executables)
  add_test(NAME "${prefix_${program}}run: every case of hallo-check"
    COMMAND ${hallo_check} -- ${launch_${program}} "$<TARGET_FILE:${program}>")
endforeach()

set(check_executable "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-executable.sh" "${CMAKE_OBJDUMP}")

# The install rule puts a working program in bin/, and on Linux the checker
# beside it, which finds its table where the install puts it: the staged
# checker checks the staged program.
set(staging "${CMAKE_CURRENT_BINARY_DIR}/staging")
add_test(NAME "install: into a staging prefix"
  COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}"
    --prefix "${staging}" --config $<CONFIG>)
set(staged_check ${hallo_check})
set(installed "bin/hallo${CMAKE_EXECUTABLE_SUFFIX}")
if(TARGET hallo-check)
  set(staged_check ${TEST_LAUNCHER} ${CMAKE_CROSSCOMPILING_EMULATOR} "${staging}/bin/hallo-check" --tap
    --time-limit ${time_limit})
  list(APPEND installed bin/hallo-check)
endif()
add_test(NAME "install: bin/hallo passes every case"
  COMMAND ${staged_check} -- ${launch} "${staging}/bin/hallo${CMAKE_EXECUTABLE_SUFFIX}")
set(installed_tests "install: bin/hallo passes every case")
# An optimised build installs what a user runs: no symbols, no debugging.
foreach(program IN LISTS installed)
  add_test(NAME "install: ${program} is stripped"
    COMMAND ${when_stripped} ${check_executable} stripped "${staging}/${program}")
  set_tests_properties("install: ${program} is stripped" PROPERTIES SKIP_RETURN_CODE 77)
  list(APPEND installed_tests "install: ${program} is stripped")
endforeach()
# The manual pages, which Unix installs: mandoc has nothing to say of them
# (any message at all fails), and they land where man looks, each the page
# of the source dated as the packages are.
if(NOT WIN32)
  set(source_date "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DGIT=${GIT}"
    -P "${PROJECT_SOURCE_DIR}/cmake/source-date.cmake")
  set(manuals hallo.1)
  if(TARGET hallo-check)
    list(APPEND manuals check/hallo-check.1)
  endif()
  foreach(manual IN LISTS manuals)
    get_filename_component(name "${manual}" NAME)
    add_test(NAME "manual: mandoc -Tlint has nothing to say of ${name}"
      COMMAND "${MANDOC}" -Tlint "${PROJECT_SOURCE_DIR}/${manual}")
    set_tests_properties("manual: mandoc -Tlint has nothing to say of ${name}" PROPERTIES
      FAIL_REGULAR_EXPRESSION ".")
    add_test(NAME "install: share/man/man1/${name} is the manual page, dated by the source"
      COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-manual.sh"
        "${PROJECT_SOURCE_DIR}/${manual}" "${staging}/share/man/man1/${name}" ${source_date})
    list(APPEND installed_tests "install: share/man/man1/${name} is the manual page, dated by the source")
  endforeach()
endif()
# Always copy: install skips a file whose size and time, to the second, match.
set_tests_properties("install: into a staging prefix" PROPERTIES
  FIXTURES_SETUP installed ENVIRONMENT CMAKE_INSTALL_ALWAYS=1)
set_tests_properties(${installed_tests} PROPERTIES FIXTURES_REQUIRED installed)
