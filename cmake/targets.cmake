# target_rows: the rows of targets.txt, one for each machine.
# read_target_row(ROW) sets the columns of one as row_target, row_gnu_type,
# row_workflow, row_toolchain, row_compiler, row_qemu, row_qemu_cpu, row_ld,
# row_static, row_format, row_header, row_libc, row_glibc, row_hardening,
# row_debian, row_rpm, row_platform and row_what, its words. Each column
# must look like what it holds, so that a row that lost a column (and whose
# words would fill it) stops, naming the file, the row, the column and
# what it expected, rather than give every script shifted facts.
# Quoted words are words, not variables, whoever includes this. Run as a
# script,
#   cmake [-DFILE=targets.txt] -P targets.cmake
# reads every row of FILE so and prints each one's target.
cmake_policy(VERSION 3.25)
set(target_file "${CMAKE_CURRENT_LIST_DIR}/../targets.txt")
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED FILE)
  set(target_file "${FILE}")
endif()
file(STRINGS "${target_file}" target_rows REGEX "^[^#]")
#   column     what it must match                             what that is, for the message
set(target_column_forms [[
target       ^(linux|windows|wasi)-[a-z0-9_]+$              a name such as linux-x86_64
gnu_type     ^[a-z0-9_]+-[a-z0-9_-]+$                       a GNU type such as x86_64-linux-gnu
workflow     ^[a-z0-9-]+$                                   a workflow's name
toolchain    ^(native|linux-cross|mingw-w64|wasi)$           native, linux-cross, mingw-w64 or wasi
compiler     ^[a-zA-Z0-9+.,-]+$                             Debian packages, commas between
qemu         ^(-|qemu-[a-z0-9_]+)$                          a qemu-user program or -
qemu_cpu     ^(-|[a-z0-9_]+)$                               a processor model or -
ld           ^-                                             link options, or -
static       ^(-|glibc|[a-z0-9_]+-linux-musl[a-z]*)$        musl's triplet, glibc or -
format       ^(elf(32|64)-[a-z0-9-]+|pei-[a-z0-9-]+|wasm)$  objdump's name of a format
header       ^(ELF(32|64)-(LSB|MSB)-[0-9]+|PE32[+]?|wasm-[0-9]+)$  a header such as ELF64-LSB-62
libc         ^(lib[a-z]+[.]so[.][0-9.]+|[a-z]+[.]dll|wasi_[a-z0-9_]+)$  a C library such as libc.so.6
glibc        ^(-|[0-9]+([.][0-9]+)+)$                       a glibc version or -
hardening    ^(-|(nx-stack|w\^x|relro|now)(,(nx-stack|w\^x|relro|now))*)$  nx-stack, w^x, relro, now (commas between) or -
debian       ^(-|[a-z0-9]+)$                                a Debian architecture or -
rpm          ^(-|[a-z0-9_]+)$                               an RPM architecture or -
platform     ^(-|[a-z]+/[a-z0-9]+(/[a-z0-9]+)?)$            an OCI platform such as linux/arm64/v8, or -
]])
string(REGEX REPLACE "\n$" "" target_column_forms "${target_column_forms}")
string(REPLACE "\n" ";" target_column_forms "${target_column_forms}")
set(target_columns "")
foreach(target_form IN LISTS target_column_forms)
  string(REGEX MATCH "^([a-z_]+) +([^ ]+) +(.+)$" target_form "${target_form}")
  list(APPEND target_columns "${CMAKE_MATCH_1}")
  set(target_form_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  set(target_expects_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
endforeach()
macro(read_target_row row)
  string(REGEX REPLACE " +" ";" row_words "${row}")
  list(LENGTH target_columns row_count)
  list(LENGTH row_words row_length)
  if(row_length LESS_EQUAL row_count)
    message(FATAL_ERROR "${target_file}: a row without its ${row_count} columns and its words: '${row}'")
  endif()
  foreach(row_column IN LISTS target_columns)
    list(POP_FRONT row_words row_${row_column})
    if(NOT row_${row_column} MATCHES "${target_form_${row_column}}")
      message(FATAL_ERROR "${target_file}: the row of ${row_target} has '${row_${row_column}}' "
        "as its ${row_column}, where it expects ${target_expects_${row_column}}: is a column missing?")
    endif()
  endforeach()
  list(JOIN row_words " " row_what)
endmacro()

# release_file(VAR KIND VERSION [ARCH]): the name of one release file, as
# every build packs it and the release lists it: KIND tar.gz or zip, a
# target's archive, ARCH its target (hallo-VERSION-linux-armhf.tar.gz); deb
# or rpm, ARCH its Debian or RPM architecture (hallo_VERSION_armhf.deb,
# hallo-VERSION-1.armv7hl.rpm, and the source RPM's, src:
# hallo-VERSION-1.src.rpm); npm, a WebAssembly module's npm package
# (hallo-wasi-VERSION.tgz); source, the source tarball (hallo-VERSION.tar.gz);
# oci, the container image (hallo-VERSION-oci.tar).
function(release_file var kind version)
  if(kind STREQUAL "deb")
    set(name "hallo_${version}_${ARGN}.deb")
  elseif(kind STREQUAL "rpm")
    set(name "hallo-${version}-1.${ARGN}.rpm")
  elseif(kind STREQUAL "npm")
    set(name "hallo-wasi-${version}.tgz")
  elseif(kind STREQUAL "source")
    set(name "hallo-${version}.tar.gz")
  elseif(kind STREQUAL "oci")
    set(name "hallo-${version}-oci.tar")
  elseif(kind STREQUAL "tar.gz" OR kind STREQUAL "zip")
    set(name "hallo-${version}-${ARGN}.${kind}")
  else()
    message(FATAL_ERROR "release_file: no release file is of the kind '${kind}'")
  endif()
  set(${var} "${name}" PARENT_SCOPE)
endfunction()

# archive_kind(VAR GNU_TYPE): the kind of a machine's archive, by its GNU
# type: a zip for Windows (MinGW's, or the name a compiler without
# -dumpmachine gets, cmake/detect-target.cmake), which opens one itself, else a
# tar.gz.
function(archive_kind var gnu_type)
  if(gnu_type MATCHES "-mingw32$|-windows(-|$)|^windows-")
    set(${var} zip PARENT_SCOPE)
  else()
    set(${var} tar.gz PARENT_SCOPE)
  endif()
endfunction()

# release_packages(VAR VERSION TARGET GNU_TYPE DEBIAN RPM): the release files
# that a build for the machine TARGET, of that GNU type, packs, in the order
# it packs them: its archive (archive_kind), its Debian and RPM packages
# where DEBIAN and RPM name an architecture for them (- or nothing for
# none), and a WebAssembly module's npm package. Each has a SHA-256 file
# beside it. VAR is set to them all, and VAR_ARCHIVE, VAR_DEB, VAR_RPM and
# VAR_NPM to each, or to nothing where there is none. The build asks it of
# its own row and options, the release of every row: the two agree.
function(release_packages var version target gnu_type debian rpm)
  archive_kind(kind "${gnu_type}")
  release_file(file_archive ${kind} "${version}" "${target}")
  set(file_deb "")
  set(file_rpm "")
  set(file_npm "")
  if(debian AND NOT debian STREQUAL -)
    release_file(file_deb deb "${version}" "${debian}")
  endif()
  if(rpm AND NOT rpm STREQUAL -)
    release_file(file_rpm rpm "${version}" "${rpm}")
  endif()
  if(gnu_type MATCHES "^wasm32-wasi")
    release_file(file_npm npm "${version}")
  endif()
  set(files "")
  foreach(package IN ITEMS archive deb rpm npm)
    string(TOUPPER "${package}" suffix)
    set(${var}_${suffix} "${file_${package}}" PARENT_SCOPE)
    if(file_${package})
      list(APPEND files "${file_${package}}")
    endif()
  endforeach()
  set(${var} "${files}" PARENT_SCOPE)
endfunction()

# wine_loader(VAR GNU_TYPE): how Wine runs a Windows program of that GNU
# type, as a list: the loader, the WINEARCH of its prefix, and the Debian
# package that has the loader. 64-bit Windows runs under wine64; 32-bit
# Windows under wine32's loader, in a 32-bit prefix, so that it needs no
# 64-bit Wine at all. The toolchain runs it so, and the README says so.
function(wine_loader var gnu_type)
  if(gnu_type MATCHES "^x86_64-")
    set(${var} wine64 win64 wine64 PARENT_SCOPE)
  else()
    set(${var} wine win32 wine32 PARENT_SCOPE)
  endif()
endfunction()

# static_runtime(VAR) after read_target_row: the static program's C runtime
# by its name, musl or glibc; glibc also where the builder has no musl for
# the machine (builder_no_musl, cmake/builders.cmake's this_builder).
# static_runtime_license(VAR RUNTIME): its licence, by its SPDX name, which
# the container image names beside the program's.
function(static_runtime var)
  if(row_static STREQUAL "glibc" OR row_debian IN_LIST builder_no_musl)
    set(${var} glibc PARENT_SCOPE)
  else()
    set(${var} musl PARENT_SCOPE)
  endif()
endfunction()
function(static_runtime_license var runtime)
  if(runtime STREQUAL "glibc")
    set(${var} LGPL-2.1-or-later PARENT_SCOPE)
  elseif(runtime STREQUAL "musl")
    set(${var} MIT PARENT_SCOPE)
  else()
    message(FATAL_ERROR "No licence is known for the C runtime '${runtime}'")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(row IN LISTS target_rows)
    read_target_row("${row}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${row_target}")
  endforeach()
endif()
