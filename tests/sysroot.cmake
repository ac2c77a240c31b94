# The sysroot that the program is linked against is checked as it is used:
# on copies of it, each with one fault, the check fails and names it. And
# the cache's fetch makes files of fixed modes whatever the umask, and
# never follows a lock that is a link.
get_target_property(sysroot hallo HALLO_SYSROOT)
if(NOT sysroot)
  return()
endif()
set(copies "${CMAKE_CURRENT_BINARY_DIR}/sysroot-copies")
set(lib "usr/${HALLO_GNU_TYPE}/lib")
set(include "usr/${HALLO_GNU_TYPE}/include")
# sysroot_case(NAME WHAT FAULT): on a copy of the sysroot in which the shell
# command FAULT ran (sysroot.sh), the check fails and says WHAT. (No ";" in
# FAULT: CMake would split it there.)
function(sysroot_case name what fault)
  set(copy "${copies}/${name}/${HALLO_GNU_TYPE}")
  add_test(NAME "sysroot: the check sees ${name}"
    COMMAND ${fails} "${what}" "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/sysroot.sh" fault
      "${copy}" "${sysroot}" "${fault}"
      "${CMAKE_COMMAND}" "-DSYSROOT=${copy}" "-DGNU_TYPE=${HALLO_GNU_TYPE}"
      -P "${PROJECT_SOURCE_DIR}/cmake/sysroot.cmake")
endfunction()
sysroot_case("a changed byte" "${lib}/Scrt1.o is changed"
  "printf x | dd of=${lib}/Scrt1.o bs=1 seek=64 conv=notrunc status=none")
sysroot_case("an added file" "${lib}/added.o is not in the packages" "touch ${lib}/added.o")
sysroot_case("a removed file" "${include}/stdio.h is missing" "rm ${include}/stdio.h")
sysroot_case("a folder that any user may write" "may be written by any user" "chmod o+w usr")
sysroot_case("a FIFO" "is neither a folder, a file nor a link" "mkfifo ${lib}/fifo")
sysroot_case("a changed listing" "its .tree, which would name what differs, is changed"
  "printf x | dd of=${lib}/Scrt1.o bs=1 seek=64 conv=notrunc status=none && echo >>.tree")
# Only root can give a file to another user.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL 0)
  sysroot_case("a file another user owns" "is owned by another user" "chown 65534 ${lib}/libc.so")
endif()

# The fetch, given a cache whose lock is a link to another file, refuses it
# and leaves that file as it was.
set(sysroots "${CMAKE_COMMAND}" -P "${PROJECT_SOURCE_DIR}/cmake/scripts/fetch-sysroots.cmake" -- "${HALLO_GNU_TYPE}")
add_test(NAME "sysroots: a lock that is a link is refused, and its file left as it was"
  COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/sysroot.sh" lock-link
    "${CMAKE_CURRENT_BINARY_DIR}/sysroot-lock" ${sysroots})
# The fetch, under umask 000, makes nothing that others may write. The
# pinned packages come from this build's cache, so nothing is fetched.
sysroot_pins(pins "${HALLO_ROW_DEBIAN}" "${HALLO_ROW_LIBC}")
list(TRANSFORM pins REPLACE "^[0-9a-f]+  " "")
get_filename_component(cache "${sysroot}" DIRECTORY)
list(TRANSFORM pins PREPEND "${cache}/apt/debs/")
add_test(NAME "sysroots: fetched under umask 000, nothing that others may write"
  COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/sysroot.sh" umask
    "${CMAKE_CURRENT_BINARY_DIR}/sysroot-umask" "${CMAKE_COMMAND}"
    "${PROJECT_SOURCE_DIR}/cmake/scripts/fetch-sysroots.cmake" "${HALLO_GNU_TYPE}" ${pins})
