# What every toolchain of this folder sets the same way.
#
#   cross_triplet(SYSTEM EXAMPLE)
#                     the target named by the compiler's GNU type, which the
#                     preset gives as CROSS_TRIPLET (such as EXAMPLE): the
#                     system SYSTEM, the processor the triplet's first word
#   cross_compiler(COMPILER ROOT...)
#                     the C++ compiler COMPILER, and the target's own
#                     libraries and headers looked for in the folders ROOT
#                     alone, the programs that the build runs on this machine
include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")

macro(cross_triplet system example)
  if(NOT CROSS_TRIPLET)
    message(FATAL_ERROR "Set CROSS_TRIPLET to the cross compiler's GNU type, such as ${example}")
  endif()
  # Checks that compile a test project read the toolchain again, and need it too.
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLET)
  set(CMAKE_SYSTEM_NAME "${system}")
  string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${CROSS_TRIPLET}")
endmacro()

macro(cross_compiler compiler)
  set(CMAKE_CXX_COMPILER "${compiler}")
  set(CMAKE_FIND_ROOT_PATH ${ARGN})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
endmacro()
