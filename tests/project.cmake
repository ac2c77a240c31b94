# A machine is one row of targets.txt: the machines' presets, and the
# README's table of them and its install lines, say what the rows say.
# Shown on copies with one machine's facts changed: the check names it.
set(machines "${CMAKE_COMMAND}" -P "${PROJECT_SOURCE_DIR}/cmake/scripts/machines.cmake" --)
add_test(NAME "project: presets/targets.json is what targets.txt makes"
  COMMAND ${machines} check-presets "${PROJECT_SOURCE_DIR}/presets/targets.json")
add_test(NAME "project: the README's machines and install lines are targets.txt's"
  COMMAND ${machines} check-readme "${PROJECT_SOURCE_DIR}/README.md")
set(changed "${CMAKE_CURRENT_BINARY_DIR}/changed-presets.json")
add_test(NAME "project: a machine whose presets differ is named"
  COMMAND ${fails} "linux-s390x (linux-s390x)"
    "${BASH}" -c [[sed 's/"QEMU_CPU": "s390x"/"QEMU_CPU": "s390"/' "$1" >"$2" && shift 2 && "$@"]] changed
      "${PROJECT_SOURCE_DIR}/presets/targets.json" "${changed}" ${machines} check-presets "${changed}")
set(changed "${CMAKE_CURRENT_BINARY_DIR}/changed-README.md")
add_test(NAME "project: a machine that the README's table lacks is named"
  COMMAND ${fails} "| `linux-m68k` |"
    "${BASH}" -c [[grep -v '^| `linux-m68k` |' "$1" >"$2" && shift 2 && "$@"]] changed
      "${PROJECT_SOURCE_DIR}/README.md" "${changed}" ${machines} check-readme "${changed}")

# A toolchain whose tools are missing stops configure with one error naming
# them and their packages, and nothing after it: no follow-on errors of
# CMake's own about the compiler or the build program.
#   toolchain     its settings, for a machine that has no compiler here
set(missing_toolchains [[
mingw-w64     -DCROSS_TRIPLET=nowhere-w64-mingw32
linux-cross   -DCROSS_TRIPLET=nowhere-linux-gnu -DQEMU_CPU=nowhere
]])
table_rows(missing_toolchains "${missing_toolchains}")
foreach(row IN LISTS missing_toolchains)
  string(REGEX MATCH "^([^ ]+) +(-DCROSS_TRIPLET=([^ ]+).*)$" row "${row}")
  set(toolchain "${CMAKE_MATCH_1}")
  separate_arguments(settings UNIX_COMMAND "${CMAKE_MATCH_2}")
  set(name "project: the ${toolchain} toolchain without its tools says so once")
  add_test(NAME "${name}"
    COMMAND ${fails} "needs ${CMAKE_MATCH_3}-g++"
      "${CMAKE_COMMAND}" -G "${CMAKE_GENERATOR}" -S "${PROJECT_SOURCE_DIR}"
        -B "${CMAKE_CURRENT_BINARY_DIR}/missing-${toolchain}"
        "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/${toolchain}.cmake" ${settings})
  set_tests_properties("${name}" PROPERTIES FAIL_REGULAR_EXPRESSION "CMake Error:|CMake Warning")
endforeach()
