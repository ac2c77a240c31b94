# Writes DIRECTORY/SHA256SUMS, one sha256sum line for each release file,
# in the order of their names:
#
#   cmake -DSOURCE_DIR=... -DGIT=... -DNAME=hallo -P sha256sums.cmake -- FILES DIRECTORY
#
# FILES is a CMake file that sets release_files to the release, as pairs of
# a file's name and the build folder that made it, and release_source to the
# source tarball's name if the release has one. The list is published,
# so it lists only what was committed: the tree must have no changes, and
# every file must come from a build of this very commit (the build's record,
# cmake/source-state.cmake). Each file must still match the SHA-256 file
# beside it, which packing wrote. A file that is missing fails, naming it;
# any other file in DIRECTORY is named, and left out.
#
# With HALLO_SIGNING_KEY in the environment, the release is signed whole:
# every RPM's own signature and the source tarball's must be by that key
# alone, and then gpg signs the list into SHA256SUMS.asc, and the public key
# is written beside it as NAME-release-key.asc. Without it, neither is left:
# an older signature would sign another list. Either way SHA256SUMS and its
# signature are removed first, so that a check that fails leaves none.
include("${CMAKE_CURRENT_LIST_DIR}/../tool-locale.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../signing.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../source-state.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../script-support.cmake")
script_arguments(arguments)
list(POP_FRONT arguments files directory)
include("${files}")
set(sums "${directory}/SHA256SUMS")
set(key "${directory}/${NAME}-release-key.asc")
file(REMOVE "${sums}" "${sums}.asc" "${key}")

require_committed("SHA256SUMS" "${SOURCE_DIR}" "${GIT}"
  ". Packages of a work tree with changes are for your own use")

set(listed "")
set(names "")
set(missing "")
set(signed_files "")
while(release_files)
  list(POP_FRONT release_files name build)
  list(APPEND names "${name}" "${name}.sha256")
  if(NOT EXISTS "${directory}/${name}")
    list(APPEND missing "${name} (${build})")
    continue()
  endif()
  release_file_problem(why "line_${name}" "${directory}" "${name}" "${build}")
  if(why)
    message(FATAL_ERROR "${why}")
  endif()
  list(APPEND listed "${name}")
  if(name MATCHES "[.]rpm$")
    list(APPEND signed_files "${name}")
  endif()
endwhile()
if(release_source)
  list(APPEND names "${release_source}.asc")
endif()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "The release is not whole: these are missing, each made by the "
    "workflow of the build folder named:\n  ${missing}")
endif()

# One line for each, in the order of their names, bytewise.
list(SORT listed)
set(list "")
foreach(name IN LISTS listed)
  string(APPEND list "${line_${name}}")
endforeach()

file(GLOB present RELATIVE "${directory}" "${directory}/*")
list(REMOVE_ITEM present ${names})
foreach(other IN LISTS present)
  message(WARNING "${directory}/${other} is not one of this release's files: not listed")
endforeach()

# The list, its signature and the public key come into place together, the
# signature checked against the release key alone first.
signing_scratch(scratch)
set(also "")
if(signing_key)
  signing_export("${scratch}/key.asc")
  set(unsigned "")
  foreach(name IN LISTS signed_files)
    signing_verify_rpm(why "${directory}/${name}" "${scratch}/key.asc")
    if(why)
      list(APPEND unsigned "${name}: ${why}")
    endif()
  endforeach()
  if(release_source)
    set(tarball "${directory}/${release_source}")
    if(EXISTS "${tarball}.asc")
      signing_verify(why "${tarball}.asc" "${tarball}" "${scratch}/key.asc")
    else()
      set(why "there is no ${release_source}.asc")
    endif()
    if(why)
      list(APPEND unsigned "${release_source}: ${why}")
    endif()
  endif()
  if(unsigned)
    file(REMOVE_RECURSE "${scratch}")
    list(JOIN unsigned "\n  " unsigned)
    message(FATAL_ERROR "The release is signed whole or not at all, and these are not "
      "signed by ${signing_key}; make them again with HALLO_SIGNING_KEY set:\n  ${unsigned}")
  endif()
  get_filename_component(key_name "${key}" NAME)
  file(COPY_FILE "${scratch}/key.asc" "${scratch}/${key_name}")
  set(also ALSO "${key_name}")
endif()
file(WRITE "${scratch}/SHA256SUMS" "${list}")
signing_publish("${scratch}" SHA256SUMS "${directory}"
  "SHA256SUMS.asc does not verify with ${signing_key}" ${also})
if(signing_key)
  signing_fingerprint(fingerprint)
  message(STATUS "Wrote ${sums}, signed in ${sums}.asc by ${fingerprint}, whose public key "
    "is ${key}")
else()
  message(STATUS "Wrote ${sums}")
endif()
