# Fetches the sysroots that the release's Linux programs are linked against
# (cmake/sysroot.cmake), every Linux machine's of targets.txt or those whose
# GNU types are named:
#
#   cmake -P cmake/scripts/sysroots.cmake [-- GNU-TYPE...]
#   cmake -P cmake/scripts/sysroots.cmake -- mirror
#
# The packages are exactly those that packaging/sysroots.sha256 pins. They
# come from Debian 11 (bullseye) main on the Debian mirror that this
# machine's own apt sources name (whatever their format: apt itself reads
# them; the project names no host), through an apt of the cache's own,
# checked with Debian's archive keyring, and then each file against its
# pinned SHA-256. Nothing of the machine's apt configuration or state
# changes. Each sysroot is unpacked with dpkg-deb, its absolute links made
# relative, and put in place at once; one made of the same pins is left as it
# is. The second form prints the mirror alone.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../tool-locale.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../sysroot.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../script.cmake")
set(suite bullseye)
set(keyring /usr/share/keyrings/debian-archive-keyring.gpg)
require_programs("Fetching the sysroots" PROGRAMS
  APT_GET apt-get apt DPKG_DEB dpkg-deb dpkg DPKG dpkg dpkg
  FILES KEYRING "${keyring}" debian-archive-keyring)

script_arguments(named)

sysroot_folders(folders)
list(GET folders 0 cache)
set(apt "${cache}/apt")
file(MAKE_DIRECTORY "${apt}/sources.list.d" "${apt}/preferences.d" "${apt}/lists/partial"
  "${apt}/archives/partial" "${apt}/debs" "${apt}/no-lists")

# The machine's Debian mirror: the address of the source for its own
# release, as apt reads its sources, one-line or deb822 alike. An empty list
# folder keeps apt from reading the machine's package lists, which takes
# seconds.
file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
string(REGEX REPLACE "^VERSION_CODENAME=\"?([^\"]*)\"?$" "\\1" codename "${codename}")
execute_process(
  COMMAND "${APT_GET}" -o "Dir::State::Lists=${apt}/no-lists" -o Dir::Cache::pkgcache=
    -o Dir::Cache::srcpkgcache= indextargets --no-release-info
    --format "$(RELEASE) $(REPO_URI)" "Created-By: Packages"
  OUTPUT_VARIABLE sources
  COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "(^|\n)${codename} ([^\n]+)" mirror "${sources}")
set(mirror "${CMAKE_MATCH_2}")
if(NOT codename OR NOT mirror)
  message(FATAL_ERROR "This machine's apt sources name no Debian mirror for its release "
    "'${codename}': the sysroots come from a Debian mirror")
endif()
if(named STREQUAL "mirror")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${mirror}")
  return()
endif()

# An apt of the cache's own: its sources, preferences, lists, package cache
# and an empty dpkg status; the machine's apt.conf still applies (a proxy,
# say). As root, apt would fetch as _apt, who may not reach the cache.
execute_process(COMMAND "${DPKG}" --print-architecture
  OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${apt}/sources.list" "deb [arch=${native} signed-by=${KEYRING}] ${mirror} ${suite} main\n")
file(WRITE "${apt}/status" "")
set(apt_options -q
  -o "Dir::Etc::SourceList=${apt}/sources.list"
  -o "Dir::Etc::SourceParts=${apt}/sources.list.d"
  -o "Dir::Etc::Preferences=${apt}/preferences"
  -o "Dir::Etc::PreferencesParts=${apt}/preferences.d"
  -o "Dir::State=${apt}"
  -o "Dir::State::Lists=${apt}/lists"
  -o "Dir::State::status=${apt}/status"
  -o "Dir::Cache=${apt}"
  -o "Dir::Cache::Archives=${apt}/archives"
  -o Acquire::Languages=none
  -o APT::Get::List-Cleanup=false)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL 0)
  list(APPEND apt_options -o APT::Sandbox::User=root)
endif()

file(LOCK "${cache}/.lock" GUARD PROCESS)
set(updated OFF)
foreach(row IN LISTS target_rows)
  read_target_row("${row}")
  if(NOT row_gnu_type MATCHES "-linux-" OR (named AND NOT row_gnu_type IN_LIST named))
    continue()
  endif()
  sysroot_pins(pins "${row_debian}" "${row_libc}")
  list(LENGTH pins count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "packaging/sysroots.sha256 pins no C library and its headers for "
      "${row_debian} (${row_gnu_type})")
  endif()
  set(sysroot "${cache}/${row_gnu_type}")
  sysroot_made_of(made "${sysroot}" "${pins}")
  if(made)
    message(STATUS "${sysroot}: as pinned")
    continue()
  endif()

  # Every pinned package, fetched unless it is there with its pinned SHA-256:
  # name_version_all.deb, an epoch's colon written %3a.
  set(debs "")
  foreach(pin IN LISTS pins)
    string(REGEX MATCH "^([0-9a-f]+)  (([^_]+)_([^_]+)_all\\.deb)$" pin "${pin}")
    set(sha256 "${CMAKE_MATCH_1}")
    set(deb "${apt}/debs/${CMAKE_MATCH_2}")
    set(package "${CMAKE_MATCH_3}")
    string(REPLACE "%3a" ":" package_version "${CMAKE_MATCH_4}")
    set(have "")
    if(EXISTS "${deb}")
      file(SHA256 "${deb}" have)
    endif()
    if(NOT have STREQUAL sha256)
      file(REMOVE "${deb}")
      if(NOT updated)
        message(STATUS "Fetching from ${mirror} ${suite}")
        execute_process(COMMAND "${APT_GET}" ${apt_options} update
          OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        set(updated ON)
      endif()
      execute_process(COMMAND "${APT_GET}" ${apt_options} download "${package}:all=${package_version}"
        WORKING_DIRECTORY "${apt}/debs" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
      file(SHA256 "${deb}" have)
      if(NOT have STREQUAL sha256)
        message(FATAL_ERROR "${deb}'s SHA-256 is ${have}, not the ${sha256} that "
          "packaging/sysroots.sha256 pins")
      endif()
    endif()
    list(APPEND debs "${deb}")
  endforeach()

  # Unpacked into a folder of its own, then put in place at once.
  set(work "${cache}/.${row_gnu_type}.new")
  file(REMOVE_RECURSE "${work}")
  foreach(deb IN LISTS debs)
    execute_process(COMMAND "${DPKG_DEB}" -x "${deb}" "${work}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  # Absolute links point into this machine's root: they point into the
  # sysroot instead, relative to where each link is.
  file(GLOB_RECURSE links LIST_DIRECTORIES true "${work}/*")
  foreach(link IN LISTS links)
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" target)
      if(target MATCHES "^/")
        get_filename_component(folder "${link}" DIRECTORY)
        file(RELATIVE_PATH relative "${folder}" "${work}${target}")
        file(REMOVE "${link}")
        file(CREATE_LINK "${relative}" "${link}" SYMBOLIC)
      endif()
    endif()
  endforeach()
  foreach(needed IN ITEMS lib/libc.so include/stdio.h)
    if(NOT EXISTS "${work}/usr/${row_gnu_type}/${needed}")
      message(FATAL_ERROR "The packages for ${row_debian} hold no usr/${row_gnu_type}/${needed}")
    endif()
  endforeach()
  sysroot_write_pins("${work}" "${pins}")
  file(REMOVE_RECURSE "${sysroot}")
  file(RENAME "${work}" "${sysroot}")
  message(STATUS "${sysroot}: made")
endforeach()
