# Builds the program as a WASI command module, hallo.wasm, with Debian's
# clang for wasm32-wasi, lld (wasm-ld), wasi-libc and libclang-rt-dev-wasm32
# (libc++-dev-wasm32 and libc++abi-dev-wasm32 for the tests' C++), and
# binaryen's wasm-opt for the release module, with clang and lld of the
# LLVM version that the builder's Debian has (builders.txt), and runs what it
# builds under Node with the project's runner, wasm/wasi-runner.cjs, which
# gives a module its WASI functions itself. CMake 3.25 knows no WASI system:
# Platform/WASI.cmake beside this file gives it one, with the .wasm suffix.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
# CMake 3.27 and later have a Platform/WASI.cmake of their own, which sets no
# suffix, and which they read instead of this one; the rules override is
# read after the platform's, whichever CMake read.
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/Platform/WASI.cmake")
# Checks that compile a test project read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_MODULE_PATH)

include("${CMAKE_CURRENT_LIST_DIR}/cross-compiling.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../builders.cmake")
this_builder()
set(llvm "${builder_llvm}")
# The builtins sit in a folder of clang's full version on Debian 12
# (14.0.6), of its major version on Debian 13 (19).
file(GLOB builtins "/usr/lib/llvm-${llvm}/lib/clang/*/lib/wasi/libclang_rt.builtins-wasm32.a")
if(builtins)
  list(GET builtins 0 builtins)
else()
  set(builtins "/usr/lib/llvm-${llvm}/lib/clang/${llvm}/lib/wasi/libclang_rt.builtins-wasm32.a")
endif()
require_programs("This WebAssembly build" TOOLCHAIN PROGRAMS
  WASI_CXX "clang++-${llvm}" "clang-${llvm}"
  WASM_LD "wasm-ld-${llvm}" "lld-${llvm}"
  NODE node nodejs
  WASM_OPT wasm-opt binaryen
  FILES
  WASI_LIBC /usr/lib/wasm32-wasi/libc.a wasi-libc
  WASI_BUILTINS "${builtins}" "libclang-rt-${llvm}-dev-wasm32"
  WASI_LIBCXX /usr/lib/wasm32-wasi/libc++.a "libc++-${llvm}-dev-wasm32"
  WASI_LIBCXXABI /usr/lib/wasm32-wasi/libc++abi.a "libc++abi-${llvm}-dev-wasm32")

set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Debian's wasi-libc is multiarch (/usr/include/wasm32-wasi,
# /usr/lib/wasm32-wasi), which clang finds by itself; nothing is looked for
# in the host's folders.
cross_compiler("${WASI_CXX}" /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)

set(CMAKE_CROSSCOMPILING_EMULATOR "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/../../wasm/wasi-runner.cjs")

# clang runs binaryen's wasm-opt on the linked module whenever the link
# line's last -O level is above 0 and wasm-opt is installed (clang looks in
# its own folder, /usr/bin, whatever PATH says), with options of its own
# that differ from one clang to another. The link rule puts -O0 after every
# flag, so that clang never does: the wasm-ld command is the same with it,
# as the objects are compiled already, and the one wasm-opt that the
# release module goes through is the build's own step (cmake/wasm.cmake),
# the WASM_OPT found here.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -O0 <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

# A module has no ELF .comment for objcopy to remove, and llvm-objcopy would
# only write every section's size again, longer: the module is wasm-ld's
# own, which --strip-all leaves with no custom section at all.
set(CMAKE_OBJCOPY "")
