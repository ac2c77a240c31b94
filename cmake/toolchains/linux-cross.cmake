# Cross-builds for Linux on another processor with one of Debian's cross
# compilers, and runs what it builds under qemu-user with the target's own
# loader and libraries from /usr/TRIPLET: no binfmt set-up and no root. The
# preset names the target by the compiler's GNU type, CROSS_TRIPLET
# (aarch64-linux-gnu); which qemu runs it is the machine's row's to say, which
# the build reads once it has the compiler (cmake/detect-target.cmake).
if(NOT CROSS_TRIPLET)
  message(FATAL_ERROR "Set CROSS_TRIPLET to the cross compiler's GNU type, such as aarch64-linux-gnu")
endif()
# Checks that compile a test project read this file again, and need it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLET)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${CROSS_TRIPLET}")

include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")
require_programs("This build for ${CROSS_TRIPLET}" TOOLCHAIN PROGRAMS
  CROSS_CXX "${CROSS_TRIPLET}-g++" "g++-${CROSS_TRIPLET}")

set(CMAKE_CXX_COMPILER "${CROSS_CXX}")
set(CMAKE_FIND_ROOT_PATH "/usr/${CROSS_TRIPLET}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
