# Writes the container image, NAME-VERSION-oci.tar with a SHA-256 file
# beside it, into DIRECTORY:
#
#   cmake -DSOURCE_DIR=... -DBUILD_ROOT=... -DWORK=... -DNAME=hallo -DVERSION=...
#         -DLICENSE=MIT -P image.cmake -- DIRECTORY
#
# One OCI image index, tagged VERSION, of an image for each platform of
# cmake/targets.txt: one layer holding that target's static program as
# /hallo (755, root), its entry point, two labels and nothing else, no shell
# and no history. buildah makes each image FROM scratch and the index from
# them, in a store of its own under WORK, never the machine's. The images go
# in the rows' order, one at a time, so that the index has the same order on
# every run. Each image is dated by the packages' date, and the OCI layout is
# packed into a tar of sorted names, one time and root as owner: the same
# programs give the same bytes. BUILD_ROOT is the folder of the workflows'
# build folders, where each target's workflow left its static program.
include("${CMAKE_CURRENT_LIST_DIR}/require.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/source-date.cmake")
set(programs BUILDAH buildah buildah TAR tar tar)
if(EXISTS "${SOURCE_DIR}/.git")
  list(APPEND programs GIT git git)
endif()
require_programs("The container image" PROGRAMS ${programs})
math(EXPR last "${CMAKE_ARGC} - 1")
set(directory "${CMAKE_ARGV${last}}")
source_date(date "${SOURCE_DIR}" "${GIT}")

# Every platform's program, or the workflows that build those missing.
set(platforms "")
set(missing "")
foreach(row IN LISTS target_rows)
  read_target_row("${row}")
  if(NOT row_platform STREQUAL -)
    set(program "${BUILD_ROOT}/${row_workflow}/hallo-static")
    if(NOT EXISTS "${program}")
      list(APPEND missing "${row_workflow}")
    endif()
    list(APPEND platforms "${row_platform}" "${program}")
  endif()
endforeach()
if(missing)
  list(TRANSFORM missing PREPEND "cmake --workflow --preset ")
  list(JOIN missing "; " missing)
  message(FATAL_ERROR "The container image holds every Linux target's static program; "
    "run first: ${missing}")
endif()

set(store "${WORK}/store")
set(layout "${WORK}/layout")
file(REMOVE_RECURSE "${store}" "${layout}")
set(buildah "${BUILDAH}" --root "${store}/root" --runroot "${store}/run" --storage-driver vfs)
function(buildah)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT" "")
  execute_process(
    COMMAND ${buildah} ${arg_UNPARSED_ARGUMENTS}
    OUTPUT_VARIABLE output
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  if(arg_OUTPUT)
    set(${arg_OUTPUT} "${output}" PARENT_SCOPE)
  endif()
endfunction()

set(index "${NAME}:${VERSION}")
buildah(manifest create "${index}")
while(platforms)
  list(POP_FRONT platforms platform program)
  # linux/arm64/v8: OS, architecture and variant.
  string(REPLACE "/" ";" fields "${platform}")
  list(GET fields 0 os)
  list(GET fields 1 arch)
  set(variant "")
  list(LENGTH fields count)
  if(count EQUAL 3)
    list(GET fields 2 variant)
    set(variant --variant "${variant}")
  endif()
  buildah(from --quiet --os "${os}" --arch "${arch}" ${variant} scratch OUTPUT container)
  buildah(copy --quiet --chmod 0755 --chown 0:0 "${container}" "${program}" /hallo)
  buildah(config --os "${os}" --arch "${arch}" ${variant} --entrypoint "[\"/hallo\"]"
    --label "org.opencontainers.image.version=${VERSION}"
    --label "org.opencontainers.image.licenses=${LICENSE}"
    "${container}")
  buildah(commit --quiet --format oci --timestamp "${date}" --omit-history --identity-label=false
    --manifest "${index}" "${container}")
  buildah(rm "${container}")
endwhile()
buildah(manifest push --quiet --all --format oci "${index}" "oci:${layout}:${VERSION}")

set(archive "${directory}/${NAME}-${VERSION}-oci.tar")
file(MAKE_DIRECTORY "${directory}")
execute_process(
  COMMAND "${TAR}" --create --file "${archive}" --directory "${layout}"
    --format=ustar --sort=name "--mtime=@${date}" --owner=0 --group=0 --numeric-owner
    --mode=u=rwX,go=rX
    oci-layout index.json blobs
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${store}")
file(SHA256 "${archive}" sha256)
file(WRITE "${archive}.sha256" "${sha256}  ${NAME}-${VERSION}-oci.tar\n")
message(STATUS "Wrote ${archive}")
