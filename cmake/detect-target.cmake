# The machine this build is for: its row of targets.txt, as HALLO_ROW_TARGET,
# HALLO_ROW_GNU_TYPE and so on, one for each column (cmake/targets.cmake),
# and HALLO_TARGET, its name in package names (linux-x86_64, linux-armhf,
# windows-i686). The row is that of the GNU type that the compiler makes
# code for, never the kernel's name for the machine, which under linux32,
# or for an armhf userland on an arm64 kernel, is not what the program is
# built for. The builder is its row of builders.txt (cmake/builders.cmake).
#
# ask_compiler(VAR [OPTIONAL] [STDERR] ARG...) sets VAR to what the C++
# compiler prints given ARGs, as it is for this build's target (clang's
# --target= where the toolchain names one), and with no input: its standard
# output, or with STDERR its standard error, less the white space at its
# end. It stops if the compiler fails, unless OPTIONAL: VAR is then empty,
# and the compiler's complaint unshown (MSVC has no -dumpmachine).
function(ask_compiler var)
  cmake_parse_arguments(PARSE_ARGV 1 ask "OPTIONAL;STDERR" "" "")
  set(target "")
  if(CMAKE_CXX_COMPILER_TARGET)
    set(target "${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET}")
  endif()
  if(ask_STDERR)
    set(streams OUTPUT_QUIET ERROR_VARIABLE said)
  else()
    set(streams OUTPUT_VARIABLE said)
  endif()
  if(ask_OPTIONAL)
    set(fatal "")
    if(NOT ask_STDERR)
      list(APPEND streams ERROR_QUIET)
    endif()
  else()
    set(fatal COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(
    COMMAND "${CMAKE_CXX_COMPILER}" ${target} ${ask_UNPARSED_ARGUMENTS}
    INPUT_FILE /dev/null
    ${streams}
    RESULT_VARIABLE failed
    ${fatal})
  if(failed)
    set(said "")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+$" "" said "${said}")
  set(${var} "${said}" PARENT_SCOPE)
endfunction()
ask_compiler(HALLO_GNU_TYPE OPTIONAL -dumpmachine)
# clang names a vendor where GCC names none: x86_64-pc-linux-gnu,
# wasm32-unknown-wasi.
string(REGEX REPLACE "^([^-]+)-(pc|unknown)-(.+)$" "\\1-\\3" HALLO_GNU_TYPE "${HALLO_GNU_TYPE}")
set(HALLO_TARGET "")
include("${CMAKE_CURRENT_LIST_DIR}/targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/builders.cmake")
this_builder()
foreach(row IN LISTS target_rows)
  read_target_row("${row}")
  if(row_gnu_type STREQUAL HALLO_GNU_TYPE)
    set(HALLO_TARGET "${row_target}")
    foreach(column IN LISTS target_columns ITEMS what)
      string(TOUPPER "HALLO_ROW_${column}" variable)
      set(${variable} "${row_${column}}")
    endforeach()
    # A Debian release that no longer builds the machine has no musl for it.
    static_runtime(runtime)
    if(runtime STREQUAL "glibc")
      set(HALLO_ROW_STATIC glibc)
    endif()
  endif()
endforeach()
if(NOT HALLO_TARGET)
  # It still builds and packs, named after the compiler; only the tests need
  # a row. A compiler that has no -dumpmachine (MSVC) names its processor.
  if(NOT HALLO_GNU_TYPE)
    string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_CXX_COMPILER_ARCHITECTURE_ID}" HALLO_GNU_TYPE)
  endif()
  set(HALLO_TARGET "${HALLO_GNU_TYPE}")
  message(STATUS "targets.txt has no row for the GNU type '${HALLO_GNU_TYPE}'")
endif()

# A cross-built Linux program runs here under qemu-user for the row's
# processor, with the target's own loader and libraries from /usr/GNU-TYPE.
# qemu-user hands the builder's environment to the program, LD_PRELOAD too,
# which names a library of this machine (faketime's, say) that the target's
# loader cannot load and says so: the program gets no such variable. A
# static program needs neither loader nor library: qemu alone runs it
# (STATIC_EMULATOR).
if(HALLO_ROW_TOOLCHAIN STREQUAL "linux-cross")
  require_programs("This build for ${HALLO_GNU_TYPE}" PROGRAMS QEMU "${HALLO_ROW_QEMU}" qemu-user)
  set(qemu "${QEMU}" -U LD_PRELOAD)
  if(NOT HALLO_ROW_QEMU_CPU STREQUAL -)
    list(APPEND qemu -cpu "${HALLO_ROW_QEMU_CPU}")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L "/usr/${HALLO_GNU_TYPE}")
  set(STATIC_EMULATOR ${qemu})
endif()
