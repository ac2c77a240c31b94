# The report in every environment of run-case.sh's table, and what the
# install rule installs.
set(run_case "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/run-case.sh")
execute_process(
  COMMAND ${run_case} --list
  OUTPUT_VARIABLE run_cases
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS run-case.sh)
string(REPLACE "\n" ";" run_cases "${run_cases}")
foreach(program IN LISTS executables)
  foreach(case IN LISTS run_cases)
    set(name "${prefix_${program}}run: ${case}")
    add_test(NAME "${name}"
      COMMAND ${run_case} "${case}" "${report}" ${platform} ${launch_${program}}
        "$<TARGET_FILE:${program}>")
    # 77: the case has no counterpart on this build's platform.
    set_tests_properties("${name}" PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endforeach()

set(check_executable "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-executable.sh" "${CMAKE_OBJDUMP}")

# The install rule puts a working program in bin/.
set(staging "${CMAKE_CURRENT_BINARY_DIR}/staging")
add_test(NAME "install: into a staging prefix"
  COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}"
    --prefix "${staging}" --config $<CONFIG>)
add_test(NAME "install: bin/hallo writes the report"
  COMMAND ${run_case} no-arguments "${report}" ${platform} ${launch}
    "${staging}/bin/hallo${CMAKE_EXECUTABLE_SUFFIX}")
set(installed_tests "install: bin/hallo writes the report")
# An optimised build installs what a user runs: no symbols, no debugging.
add_test(NAME "install: bin/hallo is stripped"
  COMMAND ${when_stripped} ${check_executable} stripped "${staging}/bin/hallo${CMAKE_EXECUTABLE_SUFFIX}")
set_tests_properties("install: bin/hallo is stripped" PROPERTIES SKIP_RETURN_CODE 77)
list(APPEND installed_tests "install: bin/hallo is stripped")
# The manual page, which Unix installs: mandoc has nothing to say of it (any
# message at all fails), and it lands where man looks.
if(NOT WIN32)
  add_test(NAME "manual: mandoc -Tlint has nothing to say"
    COMMAND "${MANDOC}" -Tlint "${PROJECT_SOURCE_DIR}/hallo.1")
  set_tests_properties("manual: mandoc -Tlint has nothing to say" PROPERTIES
    FAIL_REGULAR_EXPRESSION ".")
  add_test(NAME "install: share/man/man1/hallo.1 is the manual page"
    COMMAND "${CMAKE_COMMAND}" -E compare_files
      "${PROJECT_SOURCE_DIR}/hallo.1" "${staging}/share/man/man1/hallo.1")
  list(APPEND installed_tests "install: share/man/man1/hallo.1 is the manual page")
endif()
# Always copy: install skips a file whose size and time, to the second, match.
set_tests_properties("install: into a staging prefix" PROPERTIES
  FIXTURES_SETUP installed ENVIRONMENT CMAKE_INSTALL_ALWAYS=1)
set_tests_properties(${installed_tests} PROPERTIES FIXTURES_REQUIRED installed)
