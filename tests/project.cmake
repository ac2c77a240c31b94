# What targets.txt and the version decide is written, by one command, into
# the presets, the texts and the files that name the machines. Shown on
# copies of what it writes with one file gone stale: the check names that
# file, and the command.
set(machines "${CMAKE_COMMAND}" -P "${PROJECT_SOURCE_DIR}/cmake/scripts/machines.cmake" --)
add_test(NAME "project: what targets.txt and the version make is written"
  COMMAND ${machines} check)
#   file                       how it went stale
set(stale_cases [[
presets/targets.json          s/"CMAKE_CXX_COMPILER": "g++"/"CMAKE_CXX_COMPILER": "c++"/
README.md                     s/^| Linux x86-64 |/| Linux amd64 |/
BUILDING.md                   s/hallo-[0-9.]*\.tar\.gz/hallo-0.0.1.tar.gz/
packaging/sysroots.sha256     $a 0000  libc6-sh4-cross_2.31-9cross4_all.deb
tests/expected/oci-platforms.txt  $a linux/sh4
packaging/hallo.lintian-overrides $a hallo [sh4]: binary-from-other-architecture [usr/bin/hallo]
builders.txt                  $a 14 forky 20 - sh4
]])
table_rows(stale_cases "${stale_cases}")
set(copy "${CMAKE_CURRENT_BINARY_DIR}/stale")
foreach(row IN LISTS stale_cases)
  string(REGEX MATCH "^([^ ]+) +(.*)$" row "${row}")
  set(file "${CMAKE_MATCH_1}")
  add_test(NAME "project: a stale ${file} is named, with the command"
    COMMAND ${fails} "${file}: not what targets.txt and the version make. Write them with cmake -P cmake/scripts/machines.cmake"
      "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-stale.sh"
      "${PROJECT_SOURCE_DIR}" "${copy}-${file}" "${file}" "${CMAKE_MATCH_2}" ${machines})
endforeach()

# The project's own files, as every script reads them, each strictly: the
# version from CMakeLists.txt in any layout of project(), a comment left
# out, and where project() gives no version of three numbers a stop naming
# the file, rather than every release file named with an empty one; and the
# rows of targets.txt, each column looking like what it holds, so that a
# row that lost a column stops, naming the row and the column that its
# neighbour slid into, rather than every fact after it shifted.
#   reader                 fixture                    what reading it gives
set(reading_cases [[
project-version.cmake  project/one-line.cmake     1.0.0
project-version.cmake  project/no-version.cmake   no-version.cmake: project() gives no VERSION MAJOR.MINOR.PATCH
project-version.cmake  project/two-numbers.cmake  two-numbers.cmake: project() gives no VERSION MAJOR.MINOR.PATCH
targets.cmake          targets/whole.txt          linux-x86_64 linux-aarch64
targets.cmake          targets/no-rpm.txt         no-rpm.txt: the row of linux-aarch64 has 'linux/arm64/v8' as its rpm
targets.cmake          targets/no-qemu-cpu.txt    no-qemu-cpu.txt: the row of linux-armel has 'arm-linux-musleabi' as its ld
]])
table_rows(reading_cases "${reading_cases}")
foreach(row IN LISTS reading_cases)
  string(REGEX MATCH "^([^ ]+) +([^ ]+) +(.+)$" row "${row}")
  set(fixture "${CMAKE_MATCH_2}")
  set(gives "${CMAKE_MATCH_3}")
  set(reads "${CMAKE_COMMAND}" "-DFILE=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/${fixture}"
    -P "${PROJECT_SOURCE_DIR}/cmake/${CMAKE_MATCH_1}")
  if(gives MATCHES ":")
    add_test(NAME "project: reading ${fixture} stops, naming what is wrong"
      COMMAND ${fails} "${gives}" ${reads})
  else()
    # What it reads, a line each.
    string(REPLACE " " "\n" lines "${gives}")
    add_test(NAME "project: reading ${fixture} gives ${gives}" COMMAND ${reads})
    set_tests_properties("project: reading ${fixture} gives ${gives}" PROPERTIES
      PASS_REGULAR_EXPRESSION "^${lines}\n$")
  endif()
endforeach()

# A toolchain whose tools are missing stops configure with one error naming
# them and their packages, and nothing after it: no follow-on errors of
# CMake's own about the compiler or the build program.
#   toolchain     its settings, for a machine that has no compiler here
set(missing_toolchains [[
mingw-w64     -DCROSS_TRIPLET=nowhere-w64-mingw32
linux-cross   -DCROSS_TRIPLET=nowhere-linux-gnu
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
