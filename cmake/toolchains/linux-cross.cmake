# Cross-builds for Linux on another processor with one of Debian's cross
# compilers, and runs what it builds under qemu-user with the target's own
# loader and libraries from /usr/TRIPLET: no binfmt set-up and no root. The
# preset names the target by the compiler's GNU type, CROSS_TRIPLET
# (aarch64-linux-gnu); which qemu runs it is the machine's row's to say, which
# the build reads once it has the compiler (cmake/detect-target.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/cross-compiling.cmake")
cross_triplet(Linux aarch64-linux-gnu)

require_programs("This build for ${CROSS_TRIPLET}" TOOLCHAIN PROGRAMS
  CROSS_CXX "${CROSS_TRIPLET}-g++" "g++-${CROSS_TRIPLET}")

cross_compiler("${CROSS_CXX}" "/usr/${CROSS_TRIPLET}")
