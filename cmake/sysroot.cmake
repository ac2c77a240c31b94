# The sysroots: for each Linux machine, Debian 11's glibc 2.31, unpacked
# from the cross packages that packaging/sysroots.sha256 pins, which the
# release's dynamic programs are linked against, so that they run on every
# glibc from 2.31 on and need no newer symbol than their machine's floor
# (targets.txt). cmake/scripts/fetch-sysroots.cmake fetches them; the build finds
# them. They live outside any checkout, shared by every build of the
# machine: in HALLO_SYSROOTS if that is set, else in the user's cache
# (XDG_CACHE_HOME, or ~/.cache, then hallo/sysroots), else, fetched by root,
# in /var/cache/hallo/sysroots. Each is a folder named after the GNU type,
# with the C library in usr/TRIPLET/lib and its headers in
# usr/TRIPLET/include, and its listing in .tree.
#
# The cache cannot vouch for itself: what each sysroot holds is pinned too,
# beside its packages, as the SHA-256 of its listing (sysroot_tree), and is
# checked whenever it is used: at configure, before each link against it,
# and before packing. Nothing in it, nor its cache folder, may be writable
# by any user (a group's write, as a umask of 002 gives, is the owner's
# choice), or owned by another user than the builder and root.
#
# sysroot_pins(VAR DEBIAN LIBC) sets VAR to the pin lines, "SHA-256  FILE",
# of a machine of that Debian architecture whose C library's soname is LIBC
# (libc.so.6, or libc.so.6.1): its libc6 and libc6-dev cross packages
# (libc6.1 for libc.so.6.1), or to nothing when none are pinned.
#
# sysroot_tree_pin(VAR GNU-TYPE) sets VAR to the pinned SHA-256 of that
# machine's sysroot listing, GNU-TYPE.tree in the pins, or to nothing.
#
# sysroot_folders(VAR) sets VAR to the folders where sysroots are looked
# for, in that order; the first is where the fetch writes.
#
# sysroot_safe(WHY PATH...) sets WHY to why the folders or files PATH, and
# everything under the folders, are not safe to use, or to nothing: one
# that another user than the builder and root owns, or that any user may
# write, or that is neither a folder, a file nor a link.
#
# sysroot_tree(VAR SYSROOT) sets VAR to the listing of SYSROOT, a line for
# each entry in the order of their paths: "d PATH", "f PATH SHA-256" or
# "l PATH TARGET" (".tree" left out).
#
# sysroot_check(SYSROOT GNU-TYPE) stops, naming what differs and the command
# that mends it, unless SYSROOT is safe and its listing is the pinned one.
# Run as a script, cmake -DSYSROOT=... -DGNU_TYPE=... -P sysroot.cmake, it
# does the same.
set(sysroot_pin_file "${CMAKE_CURRENT_LIST_DIR}/../packaging/sysroots.sha256")
set(sysroot_mend "cmake -P cmake/scripts/fetch-sysroots.cmake")
set(sysroot_module "${CMAKE_CURRENT_LIST_FILE}")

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

function(sysroot_tree_pin var gnu_type)
  string(REPLACE "+" "\\+" pattern "${gnu_type}")
  file(STRINGS "${sysroot_pin_file}" pin REGEX "^[0-9a-f]+  ${pattern}\\.tree$")
  string(REGEX REPLACE "  .*$" "" pin "${pin}")
  set(${var} "${pin}" PARENT_SCOPE)
endfunction()

# find's own listing of each entry: its type, mode, owner's uid and path,
# then a link's target, a tab between. A ; is the character 1 here.
function(sysroot_entries var)
  string(ASCII 1 semicolon)
  execute_process(
    COMMAND find ${ARGN} -printf "%y %m %U %p\\t%l\\n"
    OUTPUT_VARIABLE entries
    RESULT_VARIABLE failed)
  if(failed)
    set(entries "? 0 0 ${ARGN}\tunreadable\n")
  endif()
  string(REPLACE ";" "${semicolon}" entries "${entries}")
  string(REGEX REPLACE "\n$" "" entries "${entries}")
  string(REPLACE "\n" ";" entries "${entries}")
  set(${var} "${entries}" PARENT_SCOPE)
endfunction()

function(sysroot_safe var)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  sysroot_entries(entries ${ARGN})
  set(why "")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([dfl]) ([0-7]+) ([0-9]+) ([^\t]*)\t")
      string(REGEX REPLACE "^[^ ]* [^ ]* [^ ]* |\t.*$" "" entry "${entry}")
      set(why "${entry} is neither a folder, a file nor a link")
      break()
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(mode "${CMAKE_MATCH_2}")
    set(owner "${CMAKE_MATCH_3}")
    set(path "${CMAKE_MATCH_4}")
    if(NOT owner STREQUAL uid AND NOT owner STREQUAL 0)
      set(why "${path} is owned by another user (uid ${owner}), not by you or root")
    elseif(NOT type STREQUAL "l" AND mode MATCHES "[2367]$")
      set(why "${path} may be written by any user (mode ${mode})")
    endif()
    if(why)
      break()
    endif()
  endforeach()
  set(${var} "${why}" PARENT_SCOPE)
endfunction()

function(sysroot_tree var sysroot)
  file(REAL_PATH "${sysroot}" sysroot)
  string(LENGTH "${sysroot}/" prefix)
  sysroot_entries(entries "${sysroot}" -mindepth 1)
  set(lines "")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^(.) [0-7]+ [0-9]+ ([^\t]*)\t(.*)$" entry "${entry}")
    set(type "${CMAKE_MATCH_1}")
    string(SUBSTRING "${CMAKE_MATCH_2}" ${prefix} -1 path)
    set(target "${CMAKE_MATCH_3}")
    if(path STREQUAL ".tree")
      continue()
    elseif(type STREQUAL "f")
      file(SHA256 "${sysroot}/${path}" sha256)
      list(APPEND lines "f ${path} ${sha256}")
    elseif(type STREQUAL "l")
      list(APPEND lines "l ${path} ${target}")
    else()
      list(APPEND lines "${type} ${path}")
    endif()
  endforeach()
  list(SORT lines)
  list(JOIN lines "\n" text)
  set(${var} "${text}\n" PARENT_SCOPE)
endfunction()

function(sysroot_check sysroot gnu_type)
  sysroot_tree_pin(pin "${gnu_type}")
  if(NOT pin)
    message(FATAL_ERROR "packaging/sysroots.sha256 pins no tree for ${gnu_type}")
  endif()
  get_filename_component(cache "${sysroot}" DIRECTORY)
  sysroot_safe(why "${sysroot}")
  if(NOT why)
    # The cache's own folder, and its lock, are the sysroots' too.
    sysroot_safe(why "${cache}" -maxdepth 0)
  endif()
  if(why)
    message(FATAL_ERROR "The sysroot ${sysroot} is not safe to link against: ${why}")
  endif()
  sysroot_tree(tree "${sysroot}")
  string(SHA256 have "${tree}")
  if(have STREQUAL pin)
    return()
  endif()
  # What differs, by the listing that the fetch wrote, where that is still
  # the pinned one; else the listing alone is known to differ.
  set(named "its listing differs, and its .tree, which would name what differs, is changed or missing")
  if(EXISTS "${sysroot}/.tree")
    file(READ "${sysroot}/.tree" pinned)
    string(SHA256 pinned_sha256 "${pinned}")
    if(pinned_sha256 STREQUAL pin)
      string(REGEX REPLACE "\n$" "" pinned "${pinned}")
      string(REGEX REPLACE "\n$" "" tree "${tree}")
      string(REPLACE "\n" ";" pinned "${pinned}")
      string(REPLACE "\n" ";" tree "${tree}")
      set(differ "")
      foreach(line IN LISTS tree)
        string(REGEX MATCH "^. ([^ ]+)" path "${line}")
        set("now ${CMAKE_MATCH_1}" "${line}")
      endforeach()
      foreach(line IN LISTS pinned)
        string(REGEX MATCH "^. ([^ ]+)" path "${line}")
        set(path "${CMAKE_MATCH_1}")
        set("pinned ${path}" "${line}")
        set(now "now ${path}")
        if(NOT DEFINED "${now}")
          list(APPEND differ "${path} is missing")
        elseif(NOT "${${now}}" STREQUAL line)
          list(APPEND differ "${path} is changed")
        endif()
      endforeach()
      foreach(line IN LISTS tree)
        string(REGEX MATCH "^. ([^ ]+)" path "${line}")
        if(NOT DEFINED "pinned ${CMAKE_MATCH_1}")
          list(APPEND differ "${CMAKE_MATCH_1} is not in the packages")
        endif()
      endforeach()
      list(JOIN differ ", " named)
    endif()
  endif()
  message(FATAL_ERROR "The sysroot ${sysroot} is not what packaging/sysroots.sha256 pins: "
    "${named}. Make it again from the pinned packages: ${sysroot_mend}")
endfunction()

# first_folder(VAR NAME FOLDER...): the first FOLDER/NAME that is a folder,
# or nothing.
function(first_folder var name)
  foreach(folder IN LISTS ARGN)
    if(IS_DIRECTORY "${folder}/${name}")
      set(${var} "${folder}/${name}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} "" PARENT_SCOPE)
endfunction()

# link_against_sysroot(TARGET) builds TARGET, a program of this build, with
# its machine's sysroot alone, or stops naming the step that fetches it.
# --sysroot alone changes nothing here: Debian's gcc searches its multiarch
# folders first, and so took glibc 2.36's start files, libc.so and headers.
# The compiler's own C++ and GCC include folders come first, then the
# sysroot's C headers, and the link takes the start files and libraries
# from the sysroot's lib (-B, -L).
function(link_against_sysroot target)
  sysroot_folders(folders)
  first_folder(sysroot "${HALLO_GNU_TYPE}" ${folders})
  if(NOT sysroot)
    list(JOIN folders ", " folders)
    message(FATAL_ERROR "The release's ${target} is linked against Debian 11's C library, "
      "and no sysroot of it for ${HALLO_GNU_TYPE}, as packaging/sysroots.sha256 pins it, is "
      "in ${folders}: fetch it with cmake -P cmake/scripts/fetch-sysroots.cmake, or configure with "
      "-DHALLO_SYSROOT=OFF to link against this machine's C library")
  endif()
  sysroot_check("${sysroot}" "${HALLO_GNU_TYPE}")
  # And again before each link, and before packing, which finds it in the
  # target's HALLO_SYSROOT.
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND "${CMAKE_COMMAND}" "-DSYSROOT=${sysroot}" "-DGNU_TYPE=${HALLO_GNU_TYPE}"
      -P "${sysroot_module}"
    VERBATIM)
  set_target_properties(${target} PROPERTIES HALLO_SYSROOT "${sysroot}")
  set(libraries "${sysroot}/usr/${HALLO_GNU_TYPE}/lib")
  set(headers "${sysroot}/usr/${HALLO_GNU_TYPE}/include")

  # The compiler's own include folders, up to its GCC one, as it lists them.
  # (ask_compiler is cmake/detect-target.cmake's, which every build includes.)
  ask_compiler(said STDERR -xc++ -E -v -)
  ask_compiler(gcc_include -print-file-name=include)
  file(REAL_PATH "${gcc_include}" gcc_include)
  string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list" list "${said}")
  string(REPLACE "\n" ";" list "${CMAKE_MATCH_1}")
  set(options -nostdinc)
  set(machine_folders "")
  set(compiler_folder TRUE)
  foreach(folder IN LISTS list)
    string(STRIP "${folder}" folder)
    file(REAL_PATH "${folder}" folder)
    if(compiler_folder)
      list(APPEND options "SHELL:-isystem ${folder}")
    else()
      list(APPEND machine_folders "${folder}")
    endif()
    if(folder STREQUAL gcc_include)
      set(compiler_folder FALSE)
    endif()
  endforeach()
  list(APPEND options "SHELL:-isystem ${headers}")
  # The sysroot holds the C library's headers and not the kernel's, which
  # they include (errno.h, sys/ioctl.h): those of this machine's
  # linux-libc-dev come after them, and nothing else of its C library, as a
  # folder of links to them alone.
  set(kernel "${CMAKE_BINARY_DIR}/kernel-headers")
  foreach(part IN ITEMS linux asm asm-generic)
    first_folder(found "${part}" ${machine_folders})
    if(NOT found)
      list(JOIN machine_folders ", " machine_folders)
      message(FATAL_ERROR "The compiler's folders (${machine_folders}) have no kernel headers "
        "${part}/, which the sysroot's C headers include: apt-get install linux-libc-dev")
    endif()
    file(MAKE_DIRECTORY "${kernel}")
    file(CREATE_LINK "${found}" "${kernel}/${part}" SYMBOLIC)
  endforeach()
  # Joined to its option, as a path below the build folder may hold what a
  # shell would split (SHELL:).
  list(APPEND options "-idirafter${kernel}")
  target_compile_options(${target} PRIVATE ${options})
  target_link_options(${target} PRIVATE "--sysroot=${sysroot}" "-B${libraries}/" "-L${libraries}")
  message(STATUS "${target} is linked against ${sysroot}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  sysroot_check("${SYSROOT}" "${GNU_TYPE}")
endif()
