# Cross-builds for Linux on another processor with one of Debian's cross
# compilers, and runs what it builds under qemu-user with the target's own
# loader and libraries from /usr/TRIPLET: no binfmt set-up and no root. The
# preset names the target: CROSS_TRIPLET is the compiler's (aarch64-linux-gnu),
# QEMU_CPU qemu-user's name for the processor (aarch64).
if(NOT CROSS_TRIPLET OR NOT QEMU_CPU)
  message(FATAL_ERROR "Set CROSS_TRIPLET and QEMU_CPU, such as aarch64-linux-gnu and aarch64")
endif()
# Checks that compile a test project read this file again, and need them too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLET QEMU_CPU)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${CROSS_TRIPLET}")

include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")
require_programs("This build for ${CROSS_TRIPLET}" TOOLCHAIN PROGRAMS
  CROSS_CXX "${CROSS_TRIPLET}-g++" "g++-${CROSS_TRIPLET}"
  QEMU "qemu-${QEMU_CPU}" qemu-user)

set(CMAKE_CXX_COMPILER "${CROSS_CXX}")
set(CMAKE_FIND_ROOT_PATH "/usr/${CROSS_TRIPLET}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# qemu-user hands the builder's environment to the program, LD_PRELOAD too,
# which names a library of this machine (faketime's, say) that the target's
# loader cannot load and says so: the program gets no such variable.
set(CMAKE_CROSSCOMPILING_EMULATOR "${QEMU}" -U LD_PRELOAD -L "/usr/${CROSS_TRIPLET}")
# A static program needs neither loader nor library: qemu alone runs it.
set(STATIC_EMULATOR "${QEMU}" -U LD_PRELOAD)
