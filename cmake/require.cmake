# require_programs(WHAT [TOOLCHAIN] [HINTS DIR...] [NOTE TEXT]
#                  [PROGRAMS VAR PROGRAM PACKAGE...] [FILES VAR PATH PACKAGE...])
#
# Finds each PROGRAM on PATH (or in HINTS) and keeps its path in VAR: the
# scripts run programs by name, so one off PATH is as good as missing, even
# where CMake would look further. Each FILE is a path that must exist, also
# kept in VAR. When any is missing, stops with one message that names every
# missing one and the Debian package that has it, "Testing needs script,
# man: apt-get install bsdutils man-db", then NOTE. The toolchain files, the
# build, the tests and packing all word it so. A toolchain file says
# TOOLCHAIN: after its error CMake would still look for the compiler and the
# build program and report them missing too, unless both are named (nothing
# is kept, as configure stops).
function(require_programs what)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TOOLCHAIN" "NOTE" "HINTS;PROGRAMS;FILES")
  foreach(kind IN ITEMS PROGRAMS FILES)
    list(LENGTH arg_${kind} count)
    math(EXPR rest "${count} % 3")
    if(NOT rest EQUAL 0)
      message(FATAL_ERROR "require_programs: ${kind} takes VAR NAME PACKAGE triples")
    endif()
  endforeach()
  set(programs "")
  set(packages "")
  while(arg_PROGRAMS)
    list(POP_FRONT arg_PROGRAMS var program package)
    find_program(${var} "${program}" HINTS ${arg_HINTS} NO_CMAKE_SYSTEM_PATH)
    if(NOT ${var})
      list(APPEND programs "${program}")
      list(APPEND packages "${package}")
    endif()
  endwhile()
  while(arg_FILES)
    list(POP_FRONT arg_FILES var path package)
    if(EXISTS "${path}")
      set(${var} "${path}" PARENT_SCOPE)
    else()
      list(APPEND programs "${path}")
      list(APPEND packages "${package}")
    endif()
  endwhile()
  if(programs)
    list(REMOVE_DUPLICATES packages)
    list(JOIN programs ", " programs)
    list(JOIN packages " " packages)
    if(arg_TOOLCHAIN)
      set(CMAKE_CXX_COMPILER "${CMAKE_COMMAND}" PARENT_SCOPE)
      set(CMAKE_MAKE_PROGRAM "${CMAKE_COMMAND}" PARENT_SCOPE)
    endif()
    message(FATAL_ERROR "${what} needs ${programs}: apt-get install ${packages}${arg_NOTE}")
  endif()
endfunction()
