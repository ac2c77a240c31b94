# What only a WebAssembly build has: the runner's own failures, each with a
# status that hallo never gives, on fixtures made for them; and with the
# packages, the npm package as npm installs and runs it, and the page in a
# real browser.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
  return()
endif()

# The module as wasm-ld links it, beside the one that wasm-opt makes of it:
# the release module is checked as every program is (executables.cmake; what
# it imports and exports, and installed, that it has no custom section), and
# the linked one alike but for the custom sections, as Debian 13's wasm-ld
# keeps target_features through --strip-all (which wasm-opt leaves out);
# wasm-validate has nothing to say of either. A build that is not an
# optimised one has no linked module beside its own.
add_test(NAME "executable: wasm-valid"
  COMMAND ${check_executable} wasm-valid "$<TARGET_FILE:hallo>")
foreach(check IN ITEMS wasm-valid wasm-imports wasm-exports)
  set(test "linked executable: ${check}")
  add_test(NAME "${test}"
    COMMAND ${when_stripped} ${check_executable} ${check} "${HALLO_LINKED_MODULE}" ${executable_args_${check}})
  set_tests_properties("${test}" PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
# wasm-valid is not blind: a module whose function returns no value for the
# i32 its type promises, which wat2wasm writes when told not to check.
add_custom_command(OUTPUT invalid.wasm
  COMMAND "${WAT2WASM}" --no-check "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/invalid.wat" -o invalid.wasm
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/invalid.wat"
  VERBATIM)
add_custom_target(invalid_module ALL DEPENDS invalid.wasm)
add_test(NAME "executable: wasm-valid sees a module that is not valid"
  COMMAND ${fails} "got: not a valid module"
    ${check_executable} wasm-valid "${CMAKE_CURRENT_BINARY_DIR}/invalid.wasm")

set(fixtures "${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
foreach(module IN ITEMS trap no-start imports-path-open)
  add_custom_command(OUTPUT "${module}.wasm"
    COMMAND "${WAT2WASM}" "${fixtures}/${module}.wat" -o "${module}.wasm"
    DEPENDS "${fixtures}/${module}.wat"
    VERBATIM)
endforeach()
add_custom_target(runner_fixtures ALL DEPENDS trap.wasm no-start.wasm imports-path-open.wasm)
# What is no regular file, or too large, is made where the cases read it.
set(odd "${CMAKE_CURRENT_BINARY_DIR}/runner-files")
add_test(NAME "runner: what is no module file, made"
  COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/runner-files.sh" "${odd}")
set_tests_properties("runner: what is no module file, made" PROPERTIES FIXTURES_SETUP runner-files)
set(runner "${NODE}" "${PROJECT_SOURCE_DIR}/wasm/wasi-runner.cjs")
# runner_case(CASE STATUS SAYS COMMAND...): the runner, started by COMMAND,
# exits with STATUS and says SAYS, on one line.
function(runner_case name status what)
  set(test "runner: ${name}: status ${status}")
  add_test(NAME "${test}"
    COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-runner.sh" ${time_limit} ${status} "${what}" ${ARGN})
  set_tests_properties("${test}" PROPERTIES FIXTURES_REQUIRED runner-files)
endfunction()
#           case                              status  what it says  how the runner is started
runner_case("a module that is not there"        127 "cannot read"   ${runner} "${CMAKE_CURRENT_BINARY_DIR}/absent.wasm")
runner_case("a name with a newline, not there"  127 [[absent\nname.wasm": ENOENT]] ${runner} "${odd}/absent\nname.wasm")
runner_case("a FIFO that no one writes to"      127 "not a regular file" ${runner} "${odd}/fifo.wasm")
runner_case("a device that never ends"          127 "not a regular file" ${runner} /dev/zero)
runner_case("a folder"                          127 "not a regular file" ${runner} "${odd}/folder.wasm")
runner_case("a file over the bound"             127 "larger than 67108864 bytes" ${runner} "${odd}/large.wasm")
runner_case("a file that is not a module"       126 "cannot run"    ${runner} "${PROJECT_SOURCE_DIR}/README.md")
runner_case("a module without _start"           126 "no _start"     ${runner} "${CMAKE_CURRENT_BINARY_DIR}/no-start.wasm")
runner_case("a module needing what is not given" 126 "imports wasi_snapshot_preview1.path_open" ${runner}
  "${CMAKE_CURRENT_BINARY_DIR}/imports-path-open.wasm")
runner_case("a module that traps"               134 "trapped"       ${runner} "${CMAKE_CURRENT_BINARY_DIR}/trap.wasm")
runner_case("no module named"                   125 "usage"         ${runner})
runner_case("a Node too old"                    125 "needs Node 20" "${NODE}" --require "${fixtures}/old-node.cjs"
  "${PROJECT_SOURCE_DIR}/wasm/wasi-runner.cjs" "$<TARGET_FILE:hallo>")

if(NOT HALLO_TEST_PACKAGES)
  return()
endif()
# The packages hold the module that wasm-opt made, in each place.
foreach(file IN ITEMS bin/hallo.wasm share/hallo/web/hallo.wasm)
  add_test(NAME "${kind}: ${file} is the optimised module"
    COMMAND ${check_archive} runs "${archive}" "${CMAKE_COMMAND}" cmp "@/${file}" "$<TARGET_FILE:hallo>")
  set_tests_properties("${kind}: ${file} is the optimised module" PROPERTIES FIXTURES_REQUIRED packed)
endforeach()
set(npm_package "${packed}/${HALLO_NPM_FILE}")
set(check_npm "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-npm.sh")
set(prefix "${CMAKE_CURRENT_BINARY_DIR}/npm-prefix")
add_test(NAME "npm: contents"
  COMMAND ${check_npm} contents "${npm_package}" "${CMAKE_CURRENT_SOURCE_DIR}/expected/npm-contents.txt")
add_test(NAME "npm: install into a scratch prefix"
  COMMAND ${check_npm} install "${npm_package}" "${prefix}")
set_tests_properties("npm: install into a scratch prefix" PROPERTIES
  FIXTURES_REQUIRED packed FIXTURES_SETUP npm-installed)
set_tests_properties("npm: contents" PROPERTIES FIXTURES_REQUIRED packed)
# The installed command, hallo-wasi, in every case of the checker's table;
# npx, which takes seconds to start, in one.
add_test(NAME "npm: the installed hallo-wasi passes every case"
  COMMAND ${hallo_check} -- "${prefix}/node_modules/.bin/hallo-wasi")
set_tests_properties("npm: the installed hallo-wasi passes every case" PROPERTIES
  FIXTURES_REQUIRED npm-installed)
add_test(NAME "npm: the installed hallo.wasm is the optimised module"
  COMMAND cmp "${prefix}/node_modules/hallo-wasi/hallo.wasm" "$<TARGET_FILE:hallo>")
set_tests_properties("npm: the installed hallo.wasm is the optimised module" PROPERTIES
  FIXTURES_REQUIRED npm-installed)
add_test(NAME "npm: npx runs hallo-wasi from the file"
  COMMAND ${check_npm} npx "${npm_package}" ${hallo_check} --case no-arguments --)
set_tests_properties("npm: npx runs hallo-wasi from the file" PROPERTIES FIXTURES_REQUIRED packed)

# The page, from the tar.gz, in Chromium.
add_test(NAME "page: Chromium shows the report and status 1, and fetches nothing else"
  COMMAND "${NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/check-browser.mjs" "${archive}"
    "${CMAKE_CURRENT_SOURCE_DIR}/expected/report.txt"
    "${HALLO_WEB}/node_modules")
set_tests_properties("page: Chromium shows the report and status 1, and fetches nothing else"
  PROPERTIES FIXTURES_REQUIRED packed)
