# Cross-builds the 64-bit Windows console program with Debian's MinGW-w64 and
# runs what it builds under Debian's Wine, in a prefix of the build's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(MINGW_CXX x86_64-w64-mingw32-g++)
find_program(WINE64 wine64 PATHS /usr/lib/wine)
find_program(WINESERVER wineserver PATHS /usr/lib/wine)
set(missing "")
if(NOT MINGW_CXX)
  list(APPEND missing g++-mingw-w64-x86-64)
endif()
if(NOT WINE64 OR NOT WINESERVER)
  list(APPEND missing wine64)
endif()
if(missing)
  list(JOIN missing " " missing)
  message(FATAL_ERROR "The Windows build needs the Debian packages ${missing}: "
    "apt-get install ${missing}")
endif()

set(CMAKE_CXX_COMPILER "${MINGW_CXX}")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Wine's debug channels stay off so that a run shows only what the program
# writes; the .NET and HTML runtimes it would offer to download are not needed.
set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wine")
set(WINE_ENV
  env "WINEPREFIX=${WINE_PREFIX}" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_ENV} "${WINE64}")
