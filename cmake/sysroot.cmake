# The sysroots: for each Linux machine, Debian 11's glibc 2.31, unpacked
# from the cross packages that packaging/sysroots.sha256 pins, which the
# release's dynamic programs are linked against, so that they run on every
# glibc from 2.31 on and need no newer symbol than their machine's floor
# (targets.txt). cmake/scripts/sysroots.cmake fetches them; the build finds
# them. They live outside any checkout, shared by every build of the
# machine: in HALLO_SYSROOTS if that is set, else in the user's cache
# (XDG_CACHE_HOME, or ~/.cache, then hallo/sysroots), else, fetched by root,
# in /var/cache/hallo/sysroots. Each is a folder named after the GNU type,
# with the C library in usr/TRIPLET/lib and its headers in
# usr/TRIPLET/include, and the pins it was made of in .pins.
#
# sysroot_pins(VAR DEBIAN LIBC) sets VAR to the pin lines, "SHA-256  FILE",
# of a machine of that Debian architecture whose C library's soname is LIBC
# (libc.so.6, or Alpha's libc.so.6.1): its libc6 and libc6-dev cross
# packages (libc6.1 on Alpha), or to nothing when none are pinned.
#
# sysroot_folders(VAR) sets VAR to the folders where sysroots are looked
# for, in that order; the first is where the fetch writes.
#
# sysroot_write_pins(SYSROOT PINS) records in SYSROOT that it is made of
# PINS; sysroot_made_of(VAR SYSROOT PINS) sets VAR to whether it is.
set(sysroot_pin_file "${CMAKE_CURRENT_LIST_DIR}/../packaging/sysroots.sha256")

function(sysroot_pins var debian libc)
  string(REGEX REPLACE "^libc\\.so\\." "libc" package "${libc}")
  file(STRINGS "${sysroot_pin_file}" pins REGEX "^[0-9a-f]+  ")
  list(FILTER pins INCLUDE REGEX
    "^[0-9a-f]+  ${package}(-dev)?-${debian}-cross_[^_]+_all\\.deb$")
  set(${var} "${pins}" PARENT_SCOPE)
endfunction()

function(sysroot_folders var)
  set(folders "")
  if(DEFINED ENV{HALLO_SYSROOTS})
    list(APPEND folders "$ENV{HALLO_SYSROOTS}")
  endif()
  if(DEFINED ENV{XDG_CACHE_HOME})
    list(APPEND folders "$ENV{XDG_CACHE_HOME}/hallo/sysroots")
  elseif(DEFINED ENV{HOME})
    list(APPEND folders "$ENV{HOME}/.cache/hallo/sysroots")
  endif()
  list(APPEND folders /var/cache/hallo/sysroots)
  # root writes where every user of the machine finds it.
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL 0 AND NOT DEFINED ENV{HALLO_SYSROOTS})
    list(REMOVE_ITEM folders /var/cache/hallo/sysroots)
    list(PREPEND folders /var/cache/hallo/sysroots)
  endif()
  set(${var} "${folders}" PARENT_SCOPE)
endfunction()

function(sysroot_write_pins sysroot pins)
  list(JOIN pins "\n" text)
  file(WRITE "${sysroot}/.pins" "${text}\n")
endfunction()

function(sysroot_made_of var sysroot pins)
  list(JOIN pins "\n" text)
  set(made "")
  if(EXISTS "${sysroot}/.pins")
    file(READ "${sysroot}/.pins" made)
  endif()
  set(is OFF)
  if(pins AND made STREQUAL "${text}\n")
    set(is ON)
  endif()
  set(${var} ${is} PARENT_SCOPE)
endfunction()

# link_against_sysroot(TARGET) builds TARGET, a program of this build, with
# its machine's sysroot alone, or stops naming the step that fetches it.
# --sysroot alone changes nothing here: Debian's gcc searches its multiarch
# folders first, and so took glibc 2.36's start files, libc.so and headers.
# The compiler's own C++ and GCC include folders come first, then the
# sysroot's C headers, and the link takes the start files and libraries
# from the sysroot's lib (-B, -L).
function(link_against_sysroot target)
  sysroot_pins(pins "${HALLO_ROW_DEBIAN}" "${HALLO_ROW_LIBC}")
  sysroot_folders(folders)
  set(sysroot "")
  foreach(folder IN LISTS folders)
    sysroot_made_of(made "${folder}/${HALLO_GNU_TYPE}" "${pins}")
    if(made)
      set(sysroot "${folder}/${HALLO_GNU_TYPE}")
      break()
    endif()
  endforeach()
  if(NOT sysroot)
    list(JOIN folders ", " folders)
    message(FATAL_ERROR "The release's ${target} is linked against Debian 11's C library, "
      "and no sysroot of it for ${HALLO_GNU_TYPE}, as packaging/sysroots.sha256 pins it, is "
      "in ${folders}: fetch it with cmake -P cmake/scripts/sysroots.cmake, or configure with "
      "-DHALLO_SYSROOT=OFF to link against this machine's C library")
  endif()
  set(libraries "${sysroot}/usr/${HALLO_GNU_TYPE}/lib")
  set(headers "${sysroot}/usr/${HALLO_GNU_TYPE}/include")

  # The compiler's own include folders, up to its GCC one, as it lists them.
  execute_process(
    COMMAND "${CMAKE_CXX_COMPILER}" ${ask_target} -xc++ -E -v -
    INPUT_FILE /dev/null
    OUTPUT_QUIET
    ERROR_VARIABLE said
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND "${CMAKE_CXX_COMPILER}" ${ask_target} -print-file-name=include
    OUTPUT_VARIABLE gcc_include
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  file(REAL_PATH "${gcc_include}" gcc_include)
  string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list" list "${said}")
  string(REPLACE "\n" ";" list "${CMAKE_MATCH_1}")
  set(options -nostdinc)
  foreach(folder IN LISTS list)
    string(STRIP "${folder}" folder)
    file(REAL_PATH "${folder}" folder)
    list(APPEND options "SHELL:-isystem ${folder}")
    if(folder STREQUAL gcc_include)
      break()
    endif()
  endforeach()
  list(APPEND options "SHELL:-isystem ${headers}")
  target_compile_options(${target} PRIVATE ${options})
  target_link_options(${target} PRIVATE "--sysroot=${sysroot}" "-B${libraries}/" "-L${libraries}")
  message(STATUS "${target} is linked against ${sysroot}")
endfunction()
