# Cross-builds the Windows console program with Debian's MinGW-w64 and runs
# what it builds under Debian's Wine, in a prefix of the build's own. The
# preset names the target by its triplet, CROSS_TRIPLET: x86_64-w64-mingw32 or
# i686-w64-mingw32.
include("${CMAKE_CURRENT_LIST_DIR}/cross-compiling.cmake")
cross_triplet(Windows x86_64-w64-mingw32)

# Which of Wine's loaders runs it, in what prefix (cmake/targets.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/../targets.cmake")
wine_loader(wine "${CROSS_TRIPLET}")
list(POP_FRONT wine wine_loader wine_arch wine_package)
set(note "")
if(wine_package STREQUAL "wine32")
  set(note NOTE " (Debian has wine32 once dpkg --add-architecture i386 and apt-get update have run)")
endif()

string(REPLACE _ - compiler_package "g++-mingw-w64-${CMAKE_SYSTEM_PROCESSOR}")
# Debian keeps the loaders themselves out of PATH: /usr/bin/wine is a wrapper
# that picks one.
require_programs("This Windows build" TOOLCHAIN HINTS /usr/lib/wine ${note} PROGRAMS
  MINGW_CXX "${CROSS_TRIPLET}-g++" "${compiler_package}"
  WINE_LOADER "${wine_loader}" "${wine_package}"
  WINESERVER wineserver "${wine_package}"
  SETARCH setarch util-linux)

cross_compiler("${MINGW_CXX}" "/usr/${CROSS_TRIPLET}")

# Wine's notes on what it has not implemented stay off so that a run shows
# only what the program writes; its error messages stay on, as a run that
# Wine itself fails must say why on standard error, which the tests check is
# empty. The .NET and HTML runtimes it would offer to download are not needed.
# Wine reads the program's path in the locale's character set, which an empty
# environment lacks: a path with letters beyond ASCII needs UTF-8. A preload
# of the builder's (faketime's, say) is for this machine's 64-bit programs:
# with it, 32-bit Wine's prefix never finished setting up.
set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wine")
set(WINE_ENV env -u LD_PRELOAD "WINEPREFIX=${WINE_PREFIX}" "WINEARCH=${wine_arch}"
  WINEDEBUG=fixme-all "WINEDLLOVERRIDES=mscoree,mshtml=" LC_ALL=C.UTF-8)
# Debian's Wine has no preloader to keep its fixed addresses free: its
# loader is linked at 0x7d000000, and the kernel starts the loader's heap
# anywhere in the gigabyte above it. Where the heap starts next to
# 0x7ffe0000, Wine's loader cannot reserve that area and the process dies
# before the program starts ("failed to map the shared user data:
# c0000018"), now and then in a run of thousands of tests. Without address
# randomization the heap starts right after the loader, 47 MB below.
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_ENV} "${SETARCH}" --addr-no-randomize "${WINE_LOADER}")
