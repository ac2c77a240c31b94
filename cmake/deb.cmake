# cpack runs this once it has packed the archive, to make the Debian package
# from the tree it staged for it, with a SHA-256 file beside it as CPack writes
# one beside the archive. CPack's own DEB generator takes its members' modes
# from the packer's umask; dpkg-deb, Debian's own tool, records root as the
# owner, sorts the members and dates them by SOURCE_DATE_EPOCH (set before this
# runs), so that the same source gives the same bytes.

foreach(tool IN ITEMS dpkg-deb dpkg-architecture gzip)
  string(MAKE_C_IDENTIFIER "${tool}" var)
  find_program(${var} "${tool}")
  if(NOT ${var})
    message(FATAL_ERROR "The Debian package needs ${tool}: apt-get install dpkg-dev. "
      "To pack the archive alone: cpack -G TGZ")
  endif()
endforeach()

set(name "${CPACK_PACKAGE_NAME}")
set(version "${CPACK_PACKAGE_VERSION}")
set(source "${CPACK_HALLO_SOURCE_DIR}")
set(tree "${CPACK_TOPLEVEL_DIRECTORY}/deb")
set(doc "${tree}/usr/share/doc/${name}")
file(REMOVE_RECURSE "${tree}")

execute_process(
  COMMAND "${dpkg_architecture}" -t "${CPACK_HALLO_GNU_TYPE}" -qDEB_HOST_ARCH
  OUTPUT_VARIABLE architecture
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  COMMAND_ERROR_IS_FATAL ANY)

# The program, the very file the archive holds, and the manual page, which
# Debian keeps compressed without a name or a time in the gzip header.
file(GLOB_RECURSE program "${CPACK_TEMPORARY_DIRECTORY}/${name}")
file(GLOB_RECURSE manual "${CPACK_TEMPORARY_DIRECTORY}/${name}.1")
file(COPY ${program} DESTINATION "${tree}/usr/bin")
file(MAKE_DIRECTORY "${tree}/usr/share/man/man1" "${doc}" "${tree}/DEBIAN")
execute_process(
  COMMAND "${gzip}" -9n --stdout "${manual}"
  OUTPUT_FILE "${tree}/usr/share/man/man1/${name}.1.gz"
  COMMAND_ERROR_IS_FATAL ANY)

# The release history; its latest entry must be this version.
file(STRINGS "${source}/changelog" latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^${name} \\(${version}\\) ")
  message(FATAL_ERROR "changelog: the latest entry is '${latest}', not ${version}: add one")
endif()
execute_process(
  COMMAND "${gzip}" -9n --stdout "${source}/changelog"
  OUTPUT_FILE "${doc}/changelog.gz"
  COMMAND_ERROR_IS_FATAL ANY)

# The copyright file in Debian's machine-readable form, its notice and
# license text taken from LICENSE. Continuation lines start with a space and
# an empty one is a lone dot.
file(READ "${source}/LICENSE" license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no 'Copyright (c) YEAR HOLDER' line before the license text")
endif()
set(notice "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" license "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license " ${license}")
file(WRITE "${doc}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${name}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${notice}\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${license}\n")

file(MAKE_DIRECTORY "${tree}/usr/share/lintian/overrides")
file(COPY_FILE "${source}/cmake/${name}.lintian-overrides" "${tree}/usr/share/lintian/overrides/${name}")

# The lowest C library with every symbol version the program needs. Natively
# dpkg-shlibdeps knows, from the symbols file of the libc6 installed here. A
# cross target's libc6 is not installed, so there it is the newest GLIBC_
# version the program asks for, which is what libc6's symbols file maps each
# of its symbols to.
if(CPACK_HALLO_CROSSCOMPILING)
  execute_process(
    COMMAND "${CPACK_HALLO_OBJDUMP}" -p "${tree}/usr/bin/${name}"
    OUTPUT_VARIABLE headers
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "GLIBC_[0-9.]+" glibc "${headers}")
  list(TRANSFORM glibc REPLACE "^GLIBC_" "")
  list(SORT glibc COMPARE NATURAL ORDER DESCENDING)
  list(GET glibc 0 glibc)
  set(depends "libc6 (>= ${glibc})")
else()
  find_program(dpkg_shlibdeps dpkg-shlibdeps REQUIRED)
  # dpkg-shlibdeps reads the package's name from a source tree's control file.
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
  file(WRITE "${work}/debian/control" "Source: ${name}\n\nPackage: ${name}\nArchitecture: any\n")
  execute_process(
    COMMAND "${dpkg_shlibdeps}" -O "-e${tree}/usr/bin/${name}"
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE depends
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
endif()

# Modes as Debian has them whatever the umask: 755 for folders and the
# program, 644 for the rest. md5sums lists each file's digest.
set(rwxr_xr_x OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(rw_r__r__ OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${tree}" PERMISSIONS ${rwxr_xr_x})
file(GLOB_RECURSE files RELATIVE "${tree}" LIST_DIRECTORIES true "${tree}/*")
list(SORT files)
set(md5sums "")
set(installed_size 0)
foreach(path IN LISTS files)
  if(IS_DIRECTORY "${tree}/${path}")
    set(mode ${rwxr_xr_x})
    math(EXPR installed_size "${installed_size} + 1")
  else()
    if(path STREQUAL "usr/bin/${name}")
      set(mode ${rwxr_xr_x})
    else()
      set(mode ${rw_r__r__})
    endif()
    if(NOT path MATCHES "^DEBIAN/")
      file(MD5 "${tree}/${path}" md5)
      string(APPEND md5sums "${md5}  ${path}\n")
      file(SIZE "${tree}/${path}" size)
      # dpkg counts each file in whole KiB.
      math(EXPR installed_size "${installed_size} + (${size} + 1023) / 1024")
    endif()
  endif()
  file(CHMOD "${tree}/${path}" PERMISSIONS ${mode})
endforeach()

# dpkg-deb dates members no later than SOURCE_DATE_EPOCH; dated exactly that,
# none keeps the time it was made.
list(TRANSFORM files PREPEND "${tree}/")
execute_process(
  COMMAND touch --no-dereference "--date=@$ENV{SOURCE_DATE_EPOCH}" "${tree}" ${files}
  COMMAND_ERROR_IS_FATAL ANY)

file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
file(WRITE "${tree}/DEBIAN/control"
  "Package: ${name}\n"
  "Version: ${version}\n"
  "Architecture: ${architecture}\n"
  "Maintainer: ${CPACK_PACKAGE_CONTACT}\n"
  "Installed-Size: ${installed_size}\n"
  "Depends: ${depends}\n"
  "Section: utils\n"
  "Priority: optional\n"
  "Description: probe that writes a fixed report and exits with status 1\n"
  " hallo writes the same 16 bytes on every run, \"Hallo!\", a newline and\n"
  " \"Result=-1\" with no newline after it, and exits with status 1. It reads\n"
  " no argument, no environment variable, no input and no file.\n"
  " .\n"
  " Since every byte it writes and its exit status are known in advance, it\n"
  " checks a toolchain, a linker, a loader, an emulator or a CI pipeline:\n"
  " build or install it, run it, compare.\n")
file(CHMOD "${tree}/DEBIAN/md5sums" "${tree}/DEBIAN/control" PERMISSIONS ${rw_r__r__})

set(deb "${CPACK_PACKAGE_DIRECTORY}/${name}_${version}_${architecture}.deb")
# One compression thread: xz's output depends on how many it uses.
execute_process(
  COMMAND "${dpkg_deb}" --root-owner-group -Zxz --threads-max=1 --build "${tree}" "${deb}"
  OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${deb}" sha256)
get_filename_component(deb_name "${deb}" NAME)
file(WRITE "${deb}.sha256" "${sha256}  ${deb_name}\n")
