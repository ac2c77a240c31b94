# Writes the package repository, a tree ready to upload as it is, from the
# release's Debian packages and RPMs:
#
#   cmake -DSOURCE_DIR=... -DGIT=... -DNAME=hallo -P repository.cmake -- FILES PACKAGES OUTPUT
#
# FILES is a CMake file that sets release_files to this release's .deb and
# .rpm files, as pairs of a file's name and the build folder that made it
# (hallo_release_files); PACKAGES is the folder that holds them. OUTPUT
# becomes:
#
#   deb/pool/main/h/NAME/*.deb          every version's packages
#   deb/dists/stable/main/binary-ARCH/Packages, Packages.gz
#   deb/dists/stable/Release            SHA-256 of each Packages
#   deb/dists/stable/InRelease, Release.gpg
#   rpm/packages/*.rpm                  every version's RPMs
#   rpm/repodata/                       createrepo_c's, repomd.xml signed in
#                                       repomd.xml.asc, the key in repomd.xml.key
#   rpm/NAME.repo                       for /etc/yum.repos.d/
#   NAME-archive-keyring.gpg            the release key, for apt's Signed-By
#   NAME-release-key.asc                the same key, armored, for rpm
#
# HALLO_REPOSITORY_BASE set empty makes a tree of this release alone.
# The URL where the tree is published, HALLO_REPOSITORY_URL, goes into
# NAME.repo; without it that file says REPOSITORY.
#
# The tree holds every version published before: the previous tree,
# HALLO_REPOSITORY_BASE or else OUTPUT as it is, gives its packages, each
# checked against that tree's own indices first (and, for a signed
# repository, that tree's signatures by the release key), and this
# release's are added. A package of the same name is taken only if it is
# the same bytes: a version is published once.
#
# This release's packages are checked as SHA256SUMS checks them: a tree
# with no changes, each file from a build of this very commit, matching the
# SHA-256 file beside it. The indices are dated by the commit and list
# their files by name, so two runs over the same packages write the same
# bytes; only signatures differ. With HALLO_SIGNING_KEY the indices are
# signed with the release key, every RPM must carry its signature, and each
# signature is checked with that key alone before the tree replaces OUTPUT;
# without it the tree is unsigned, and says so.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../tool-locale.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../signing.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../source-date.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../script-support.cmake")
script_arguments(arguments)
list(POP_FRONT arguments files packages output)
include("${files}")
require_programs("The package repository" PROGRAMS
  APT_FTPARCHIVE apt-ftparchive apt-utils
  CREATEREPO createrepo_c createrepo-c
  GZIP gzip gzip
  RPM rpm rpm)
set(suite stable)
set(component main)
string(SUBSTRING "${NAME}" 0 1 initial)
set(pool "pool/${component}/${initial}/${NAME}")
set(url "$ENV{HALLO_REPOSITORY_URL}")
if(url STREQUAL "")
  set(url REPOSITORY)
endif()
# A base that is named must be a tree: a mistyped one would drop every
# version before. Named empty, there is none (the first release).
if(DEFINED ENV{HALLO_REPOSITORY_BASE})
  set(base "$ENV{HALLO_REPOSITORY_BASE}")
  if(NOT base STREQUAL "" AND NOT EXISTS "${base}/deb/dists/${suite}/Release")
    message(FATAL_ERROR "HALLO_REPOSITORY_BASE is '${base}', which holds no repository "
      "(no deb/dists/${suite}/Release): name the last release's tree, or set it empty for "
      "a repository of this release alone")
  endif()
else()
  set(base "${output}")
endif()

require_committed("The package repository" "${SOURCE_DIR}" "${GIT}"
  ". Packages of a work tree with changes are for your own use")
source_state_date(date "${SOURCE_DIR}")
execute_process(
  COMMAND date -u -d "@${date}" "+%a, %d %b %Y %H:%M:%S UTC"
  OUTPUT_VARIABLE release_date
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)

# The tree is made beside OUTPUT and takes its place once whole and checked:
# a run that fails leaves OUTPUT as it was.
get_filename_component(output "${output}" ABSOLUTE)
set(work "${output}.new")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/deb/${pool}" "${work}/rpm/packages")
signing_scratch(scratch)
if(signing_key)
  signing_export("${scratch}/key.asc")
endif()
function(fail)
  file(REMOVE_RECURSE "${work}" "${scratch}")
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# hash_lines(VAR TEXT SECTION): the lines "HASH SIZE PATH" of a Release
# file's SECTION (SHA256), as a list of "PATH HASH".
function(hash_lines var text section)
  set(found "")
  string(REGEX MATCH "\n${section}:\n( [^\n]*\n)*" lines "\n${text}")
  string(REGEX MATCHALL " [0-9a-f]+ +[0-9]+ [^\n]+" lines "${lines}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^ ([0-9a-f]+) +[0-9]+ (.+)$" "\\2 \\1" line "${line}")
    list(APPEND found "${line}")
  endforeach()
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# The previous tree's packages, each as its own indices list it, the
# indices as its Release lists them, and for a signed repository the
# Release as the release key signed it.
set(taken "")
if(NOT base STREQUAL "" AND EXISTS "${base}/deb/dists/${suite}/Release")
  set(base_release "${base}/deb/dists/${suite}/Release")
  if(signing_key)
    if(NOT EXISTS "${base_release}.gpg")
      fail("${base} is not signed: a signed repository takes the packages of a tree signed "
        "with the release key only")
    endif()
    signing_verify(why "${base_release}.gpg" "${base_release}" "${scratch}/key.asc")
    if(why)
      fail("${base_release} is not signed by ${signing_key}: ${why}")
    endif()
  endif()
  file(READ "${base_release}" text)
  string(REGEX MATCH "\nDate: ([^\n]+)" base_date "\n${text}")
  execute_process(
    COMMAND date -u -d "${CMAKE_MATCH_1}" +%s
    OUTPUT_VARIABLE base_seconds
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR base_seconds GREATER date)
    # apt ignores, without a word, a Release older than the one it has.
    fail("${base_release} is dated '${CMAKE_MATCH_1}', after this commit "
      "(${release_date}): apt would keep the older tree. Make the repository from "
      "a newer commit than the last")
  endif()
  hash_lines(indices "${text}" SHA256)
  set(listed "")
  foreach(index IN LISTS indices)
    string(REGEX REPLACE " .*" "" path "${index}")
    if(NOT path MATCHES "/Packages$")
      continue()
    endif()
    file(SHA256 "${base}/deb/dists/${suite}/${path}" sha256)
    if(NOT index STREQUAL "${path} ${sha256}")
      fail("${base}/deb/dists/${suite}/${path} is not the file that its Release lists")
    endif()
    file(READ "${base}/deb/dists/${suite}/${path}" stanzas)
    string(REGEX MATCHALL "\nFilename: [^\n]+(\n[^\n]+)*\nSHA256: [0-9a-f]+" found "\n${stanzas}")
    foreach(stanza IN LISTS found)
      string(REGEX REPLACE "^\nFilename: ([^\n]+)\n.*\nSHA256: ([0-9a-f]+)$" "\\1;\\2" pair "${stanza}")
      list(GET pair 0 filename)
      list(GET pair 1 sha256)
      set("base_sha256_${filename}" "${sha256}")
      list(APPEND listed "${filename}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE old RELATIVE "${base}/deb" "${base}/deb/pool/*")
  foreach(filename IN LISTS old)
    if(NOT filename IN_LIST listed)
      fail("${base}/deb/${filename} is in no Packages of its tree: a package no index "
        "lists is none that the tree published")
    endif()
    file(SHA256 "${base}/deb/${filename}" sha256)
    if(NOT sha256 STREQUAL base_sha256_${filename})
      fail("${base}/deb/${filename} is not the package that its tree's Packages lists")
    endif()
    file(COPY_FILE "${base}/deb/${filename}" "${work}/deb/${filename}")
    get_filename_component(name "${filename}" NAME)
    list(APPEND taken "${name}")
  endforeach()
endif()
set(old_rpms "")
if(NOT base STREQUAL "")
  file(GLOB old_rpms "${base}/rpm/packages/*.rpm")
endif()
foreach(rpm IN LISTS old_rpms)
  if(signing_key)
    signing_verify_rpm(why "${rpm}" "${scratch}/key.asc")
    if(why)
      fail("${rpm}, of the previous tree, is not signed by ${signing_key}: ${why}")
    endif()
  endif()
  file(COPY "${rpm}" DESTINATION "${work}/rpm/packages")
  get_filename_component(name "${rpm}" NAME)
  list(APPEND taken "${name}")
endforeach()

# This release's packages, as SHA256SUMS takes them.
set(missing "")
while(release_files)
  list(POP_FRONT release_files name build)
  set(file "${packages}/${name}")
  if(NOT EXISTS "${file}")
    list(APPEND missing "${name} (${build})")
    continue()
  endif()
  release_file_problem(why line "${packages}" "${name}" "${build}")
  if(why)
    fail("${why}")
  endif()
  if(name MATCHES "[.]deb$")
    set(into "${work}/deb/${pool}")
  else()
    set(into "${work}/rpm/packages")
    if(signing_key)
      signing_verify_rpm(why "${file}" "${scratch}/key.asc")
      if(why)
        fail("A signed repository holds signed RPMs, and ${name} is not signed by "
          "${signing_key}: make it again with HALLO_SIGNING_KEY set. ${why}")
      endif()
    endif()
  endif()
  if(name IN_LIST taken)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${file}" "${into}/${name}"
      RESULT_VARIABLE differs)
    if(differs)
      fail("${name} is in ${base} already, with other bytes: a version is published once. "
        "Bump the version for a new release")
    endif()
  else()
    file(COPY_FILE "${file}" "${into}/${name}")
  endif()
endwhile()
if(missing)
  list(JOIN missing "\n  " missing)
  fail("The repository is not whole: these are missing, each made by the workflow of the "
    "build folder named:\n  ${missing}")
endif()

# apt: a Packages for each architecture, by name, and the Release of them.
# apt-ftparchive reads apt's configuration, which could change what it
# writes: it reads none of this machine's.
file(MAKE_DIRECTORY "${scratch}/apt.conf.d")
file(WRITE "${scratch}/apt.conf" "Dir::Etc::main \"/dev/null\";\nDir::Etc::parts \"${scratch}/apt.conf.d\";\n")
set(ENV{APT_CONFIG} "${scratch}/apt.conf")
file(GLOB debs "${work}/deb/${pool}/*.deb")
set(architectures "")
foreach(deb IN LISTS debs)
  string(REGEX REPLACE ".*_([^_]+)[.]deb$" "\\1" architecture "${deb}")
  list(APPEND architectures "${architecture}")
endforeach()
list(REMOVE_DUPLICATES architectures)
list(SORT architectures)
foreach(architecture IN LISTS architectures)
  set(index "${work}/deb/dists/${suite}/${component}/binary-${architecture}")
  file(MAKE_DIRECTORY "${index}")
  execute_process(
    COMMAND "${APT_FTPARCHIVE}" --arch "${architecture}" packages pool
    WORKING_DIRECTORY "${work}/deb"
    OUTPUT_FILE "${index}/Packages"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${GZIP}" -9 --no-name --keep "${index}/Packages"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
list(JOIN architectures " " architecture_list)
set(options "")
foreach(field IN ITEMS "Origin=${NAME}" "Label=${NAME}" "Suite=${suite}" "Codename=${suite}"
    "Architectures=${architecture_list}" "Components=${component}" "Date=${release_date}"
    "Description=${NAME}, every release" MD5=false SHA1=false SHA512=false)
  list(APPEND options -o "APT::FTPArchive::Release::${field}")
endforeach()
execute_process(
  COMMAND "${APT_FTPARCHIVE}" ${options} release .
  WORKING_DIRECTORY "${work}/deb/dists/${suite}"
  OUTPUT_FILE "${scratch}/Release"
  COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${scratch}/Release" "${work}/deb/dists/${suite}/Release")

# rpm: repodata over every RPM, each file dated by its build, as
# createrepo_c records it, and the metadata by the commit, gzip-compressed
# as every dnf and zypper reads it (createrepo_c 1.x would pick zstd).
file(GLOB rpms "${work}/rpm/packages/*.rpm")
foreach(rpm IN LISTS rpms)
  # rpm reads a path as a pattern, and drops a quote in it: the name alone.
  get_filename_component(name "${rpm}" NAME)
  execute_process(
    COMMAND "${RPM}" -qp --nosignature --queryformat "%{BUILDTIME}" "${name}"
    WORKING_DIRECTORY "${work}/rpm/packages"
    OUTPUT_VARIABLE built
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND touch -d "@${built}" "${rpm}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(
  COMMAND "${CREATEREPO}" --quiet --revision "${date}" --set-timestamp-to-revision
    --no-database --simple-md-filenames --workers 1 --general-compress-type=gz "${work}/rpm"
  COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${work}/rpm/${NAME}.repo" "[${NAME}]
name=${NAME}, every release
baseurl=${url}/rpm
enabled=1
gpgcheck=1
repo_gpgcheck=1
gpgkey=${url}/${NAME}-release-key.asc
")

if(signing_key)
  set(release "${work}/deb/dists/${suite}/Release")
  signing_sign(why "${release}" "${release}.gpg" "${scratch}/key.asc")
  if(NOT why)
    signing_clearsign(why "${release}" "${work}/deb/dists/${suite}/InRelease" "${scratch}/key.asc")
  endif()
  if(NOT why)
    set(repomd "${work}/rpm/repodata/repomd.xml")
    signing_sign(why "${repomd}" "${repomd}.asc" "${scratch}/key.asc")
  endif()
  if(why)
    fail("The repository could not be signed with ${signing_key}: ${why}")
  endif()
  file(COPY_FILE "${scratch}/key.asc" "${work}/${NAME}-release-key.asc")
  file(COPY_FILE "${scratch}/key.asc" "${work}/rpm/repodata/repomd.xml.key")
  execute_process(
    COMMAND "${GPG}" --batch --dearmor
    INPUT_FILE "${scratch}/key.asc"
    OUTPUT_FILE "${work}/${NAME}-archive-keyring.gpg"
    COMMAND_ERROR_IS_FATAL ANY)
endif()

file(REMOVE_RECURSE "${scratch}" "${output}")
file(RENAME "${work}" "${output}")
list(LENGTH debs deb_count)
list(LENGTH rpms rpm_count)
if(signing_key)
  signing_fingerprint(fingerprint)
  message(STATUS "Wrote the repository ${output}: ${deb_count} Debian packages for "
    "${architecture_list}, ${rpm_count} RPMs, signed by ${fingerprint}")
else()
  # Said, not warned: an unsigned tree is what a build without the key
  # makes, as every workflow runs warning-free.
  message(NOTICE "The repository ${output} (${deb_count} Debian packages, ${rpm_count} RPMs) "
    "is not signed, as HALLO_SIGNING_KEY is not set: apt, dnf and zypper refuse it, apt "
    "unless its sources say 'Trusted: yes', dnf unless its .repo says gpgcheck=0 and "
    "repo_gpgcheck=0. Publish only a signed one")
endif()
if(url STREQUAL "REPOSITORY")
  message(STATUS "${NAME}.repo says REPOSITORY where the repository is: set "
    "HALLO_REPOSITORY_URL to the URL it is published at")
endif()
