# Fetches the sysroots that the release's Linux programs are linked against
# (cmake/sysroot.cmake), every Linux machine's of targets.txt or those whose
# GNU types are named:
#
#   cmake -P cmake/scripts/fetch-sysroots.cmake [-- GNU-TYPE...]
#   cmake -P cmake/scripts/fetch-sysroots.cmake -- mirror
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
include("${CMAKE_CURRENT_LIST_DIR}/../script-support.cmake")
set(suite bullseye)
set(keyring /usr/share/keyrings/debian-archive-keyring.gpg)
require_programs("Fetching the sysroots" PROGRAMS
  APT_GET apt-get apt DPKG_DEB dpkg-deb dpkg DPKG dpkg dpkg
  FILES KEYRING "${keyring}" debian-archive-keyring)

script_arguments(named)

sysroot_folders(folders)
list(GET folders 0 cache)
set(apt "${cache}/apt")
# Folders and files of the cache are made 0755 and 0644 whatever the umask,
# and a cache that any user may write, or that another user owns,
# is not used: another user could put in it what root's next build links.
set(folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
function(cache_folders)
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY "${folder}")
      file(MAKE_DIRECTORY "${folder}")
      file(CHMOD "${folder}" PERMISSIONS ${folder_mode})
    endif()
  endforeach()
endfunction()
function(cache_file file text)
  file(WRITE "${file}" "${text}")
  file(CHMOD "${file}" PERMISSIONS ${file_mode})
endfunction()
# apt and dpkg-deb make their files with the packages' modes, not the umask's.
set(umask_022 sh -c [[umask 022 && exec "$@"]] umask)
cache_folders("${cache}")
sysroot_safe(why "${cache}" -maxdepth 0)
if(why)
  message(FATAL_ERROR "The sysroots' cache ${cache} is not safe to use: ${why}. "
    "Remove it, or set HALLO_SYSROOTS to a folder of your own")
endif()
cache_folders("${apt}" "${apt}/sources.list.d" "${apt}/preferences.d" "${apt}/lists"
  "${apt}/lists/partial" "${apt}/archives" "${apt}/archives/partial" "${apt}/debs" "${apt}/no-lists")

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
cache_file("${apt}/sources.list" "deb [arch=${native} signed-by=${KEYRING}] ${mirror} ${suite} main\n")
cache_file("${apt}/status" "")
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

# The lock is a plain file of the cache's own, never a link to follow: in a
# folder that only its owner may write, nobody else can put one there.
set(lock "${cache}/.lock")
if(IS_SYMLINK "${lock}" OR (EXISTS "${lock}" AND IS_DIRECTORY "${lock}"))
  message(FATAL_ERROR "The sysroots' lock ${lock} is not a plain file: remove it")
endif()
if(NOT EXISTS "${lock}")
  cache_file("${lock}" "")
endif()
sysroot_safe(why "${lock}")
if(why)
  message(FATAL_ERROR "The sysroots' lock is not safe to use: ${why}")
endif()
file(LOCK "${lock}" GUARD PROCESS)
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
  sysroot_tree_pin(tree_pin "${row_gnu_type}")
  set(sysroot "${cache}/${row_gnu_type}")
  if(IS_DIRECTORY "${sysroot}" AND NOT IS_SYMLINK "${sysroot}" AND tree_pin)
    sysroot_safe(why "${sysroot}")
    sysroot_tree(tree "${sysroot}")
    string(SHA256 have "${tree}")
    if(NOT why AND have STREQUAL tree_pin)
      set(kept "")
      if(EXISTS "${sysroot}/.tree")
        file(READ "${sysroot}/.tree" kept)
      endif()
      if(NOT kept STREQUAL tree)
        cache_file("${sysroot}/.tree" "${tree}")
      endif()
      message(STATUS "${sysroot}: as pinned")
      continue()
    endif()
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
        execute_process(COMMAND ${umask_022} "${APT_GET}" ${apt_options} update
          OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        set(updated ON)
      endif()
      execute_process(COMMAND ${umask_022} "${APT_GET}" ${apt_options} download "${package}:all=${package_version}"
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
    execute_process(COMMAND ${umask_022} "${DPKG_DEB}" -x "${deb}" "${work}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(CHMOD "${work}" PERMISSIONS ${folder_mode})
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
  # What it holds, as pinned; its listing is kept with it, to name what a
  # later change changed.
  sysroot_tree(tree "${work}")
  string(SHA256 have "${tree}")
  if(NOT tree_pin)
    message(FATAL_ERROR "packaging/sysroots.sha256 pins no tree for ${row_gnu_type}; "
      "the packages make ${have}  ${row_gnu_type}.tree")
  elseif(NOT have STREQUAL tree_pin)
    message(FATAL_ERROR "The pinned packages for ${row_gnu_type} unpack to a tree whose "
      "listing's SHA-256 is ${have}, not the ${tree_pin} that packaging/sysroots.sha256 pins")
  endif()
  cache_file("${work}/.tree" "${tree}")
  file(REMOVE_RECURSE "${sysroot}")
  file(RENAME "${work}" "${sysroot}")
  message(STATUS "${sysroot}: made")
endforeach()
