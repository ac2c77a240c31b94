# The rest of the release, each a target of its own: the source tarball and
# its source RPM, the container image, SHA256SUMS of it all; and run, which
# runs the program.
# The source release, hallo-VERSION.tar.gz, made by git from the commit
# checked out, and its source RPM (cmake/scripts/source.cmake).
set(HALLO_SOURCE_ARGUMENTS "-DPROJECT=${PROJECT_NAME}" "-DRECIPE=${HALLO_RPM_RECIPE}"
  "-DPACKAGER=${CPACK_PACKAGE_CONTACT}")
add_custom_target(source
  COMMAND ${HALLO_SCRATCH_COMMAND} "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "-DDIRECTORY=${HALLO_PACKAGE_DIRECTORY}" ${HALLO_SOURCE_ARGUMENTS}
    -P "${PROJECT_SOURCE_DIR}/cmake/scripts/source.cmake"
  VERBATIM)
add_dependencies(source record-source-state)

# The container image, hallo-VERSION-oci.tar: every Linux target's static
# program, FROM scratch, for each one's platform (cmake/scripts/image.cmake). It
# takes them from the build folders of the targets' workflows, in
# HALLO_BUILD_ROOT, and assembles the image under this build folder. The
# program needs no privilege, so the image runs it as nobody (65534, the
# overflow ID) rather than root; as numbers, since FROM scratch has no
# /etc/passwd to look a name up in.
set(HALLO_IMAGE_USER 65534:65534)
add_custom_target(image
  COMMAND "${CMAKE_COMMAND}"
    "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "-DGIT=${GIT}"
    "-DBUILD_ROOT=${HALLO_BUILD_ROOT}"
    "-DWORK=${PROJECT_BINARY_DIR}/image"
    "-DNAME=${PROJECT_NAME}"
    "-DVERSION=${PROJECT_VERSION}"
    "-DLICENSE=${HALLO_LICENSE}"
    "-DSUMMARY=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
    "-DUSER=${HALLO_IMAGE_USER}"
    -P "${PROJECT_SOURCE_DIR}/cmake/scripts/image.cmake" -- "${HALLO_PACKAGE_DIRECTORY}"
  USES_TERMINAL
  VERBATIM)
add_dependencies(image record-source-state)

# SHA256SUMS of every package in a folder, signed when a key is given
# (cmake/scripts/sha256sums.cmake), followed by the folder.
# hallo_release_files(FILE SOURCE NAME BUILD...) writes what sha256sums.cmake
# reads: the release files' NAMEs, each with the BUILD folder that made it,
# and the source tarball's name SOURCE (or "").
function(hallo_release_files file source)
  set(text "set(release_source [==[${source}]==])\nset(release_files\n")
  foreach(item IN LISTS ARGN)
    string(APPEND text "  [==[${item}]==]\n")
  endforeach()
  file(WRITE "${file}" "${text})\n")
endfunction()
set(HALLO_CHECKSUMS_COMMAND ${HALLO_SCRATCH_COMMAND} "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DGIT=${GIT}"
  "-DNAME=${PROJECT_NAME}" -P "${PROJECT_SOURCE_DIR}/cmake/scripts/sha256sums.cmake" --)
# The whole release: every target's packages, from its workflow's build
# folder, the source tarball and its source RPM, and the image.
set(release "")
set(repository "")
foreach(row IN LISTS target_rows)
  read_target_row("${row}")
  release_packages(files "${PROJECT_VERSION}" "${row_target}" "${row_gnu_type}" "${row_debian}"
    "${row_rpm}")
  foreach(file IN LISTS files)
    list(APPEND release "${file}" "${HALLO_BUILD_ROOT}/${row_workflow}")
  endforeach()
  foreach(file IN LISTS files_DEB files_RPM)
    list(APPEND repository "${file}" "${HALLO_BUILD_ROOT}/${row_workflow}")
  endforeach()
endforeach()
release_file(HALLO_SOURCE_TARBALL source "${PROJECT_VERSION}")
release_file(HALLO_SOURCE_RPM rpm "${PROJECT_VERSION}" src)
release_file(HALLO_IMAGE_FILE oci "${PROJECT_VERSION}")
list(APPEND release
  "${HALLO_SOURCE_TARBALL}" "${HALLO_BUILD_ROOT}/source"
  "${HALLO_SOURCE_RPM}" "${HALLO_BUILD_ROOT}/source"
  "${HALLO_IMAGE_FILE}" "${HALLO_BUILD_ROOT}/image")
hallo_release_files("${PROJECT_BINARY_DIR}/release-files.cmake" "${HALLO_SOURCE_TARBALL}" ${release})
add_custom_target(checksums
  COMMAND ${HALLO_CHECKSUMS_COMMAND} "${PROJECT_BINARY_DIR}/release-files.cmake"
    "${HALLO_PACKAGE_DIRECTORY}"
  VERBATIM)

# The package repository for apt, dnf and zypper: every machine's Debian
# package and RPM, added to the last release's tree, signed when a key is
# given (cmake/scripts/repository.cmake).
set(HALLO_REPOSITORY_DIRECTORY "${HALLO_BUILD_ROOT}/repository" CACHE PATH
  "Where the target repository writes the package repository")
set(HALLO_REPOSITORY_FILES "${PROJECT_BINARY_DIR}/repository-files.cmake")
hallo_release_files("${HALLO_REPOSITORY_FILES}" "" ${repository})
set(HALLO_REPOSITORY_COMMAND ${HALLO_SCRATCH_COMMAND} "${CMAKE_COMMAND}"
  "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DGIT=${GIT}" "-DNAME=${PROJECT_NAME}"
  -P "${PROJECT_SOURCE_DIR}/cmake/scripts/repository.cmake" --)
add_custom_target(repository
  COMMAND ${HALLO_REPOSITORY_COMMAND} "${HALLO_REPOSITORY_FILES}"
    "${HALLO_PACKAGE_DIRECTORY}" "${HALLO_REPOSITORY_DIRECTORY}"
  VERBATIM)
add_dependencies(repository record-source-state)

# distcheck: the source tarball in the package folder, unpacked under this
# build folder, read-only, packs every machine's packages and the image
# again, and they must be the same bytes as the package folder holds
# (cmake/scripts/distcheck.cmake). The workflows that fill that folder, and
# source, run first.
add_custom_target(distcheck
  COMMAND "${CMAKE_COMMAND}" "-DPACKAGES=${HALLO_PACKAGE_DIRECTORY}"
    "-DWORK=${PROJECT_BINARY_DIR}/unpacked" "-DTARBALL=${HALLO_SOURCE_TARBALL}"
    "-DIMAGE=${HALLO_IMAGE_FILE}" -P "${PROJECT_SOURCE_DIR}/cmake/scripts/distcheck.cmake"
  USES_TERMINAL
  VERBATIM)

# `run` builds the program and runs it, showing its exit status instead of
# failing the build on it: 1 is the program's normal status.
add_custom_target(run
  COMMAND "${CMAKE_COMMAND}"
    "-DPROGRAM=$<TARGET_PROPERTY:hallo,CROSSCOMPILING_EMULATOR>;$<TARGET_FILE:hallo>"
    -P "${PROJECT_SOURCE_DIR}/cmake/scripts/run-with-status.cmake"
  DEPENDS hallo
  USES_TERMINAL
  VERBATIM)
