# Writes the container image, hallo-VERSION-oci.tar (as release_file names
# it, cmake/targets.cmake) with a SHA-256 file beside it, into DIRECTORY:
#
#   cmake -DSOURCE_DIR=... -DGIT=... -DBUILD_ROOT=... -DWORK=... -DNAME=hallo -DVERSION=...
#         -DLICENSE=MIT -DSUMMARY=... -DUSER=UID:GID -P image.cmake -- DIRECTORY
#
# One OCI image index, named NAME:VERSION (so that podman load names it so),
# of an image for each platform of targets.txt: one layer holding that
# target's static program as /hallo (755, root), its entry point, the USER
# it runs as (UID:GID), and the notices that go with it: the program's
# licence, and the copyright of the C runtime that the static program
# holds, under /usr/share/licenses/. Labels
# and annotations say what it is (org.opencontainers.image.*: its title,
# version, licences, date and commit); no shell, no history, no empty
# annotation. buildah makes each image FROM scratch and the index from them,
# in a temporary store of its own, never the machine's, and writes the OCI
# layout under WORK. The images go in the rows' order, one at a time, so
# that the index has the same order on every run. Beside the layout,
# Docker's manifest.json names the first platform's image, for docker load.
# Each image is dated by the packages' date, and the OCI layout is packed
# into a tar of sorted names, one time and root as owner: the same programs
# give the same bytes.
#
# BUILD_ROOT is the folder of the workflows' build folders, where each
# target's workflow left its static program and the notice of the runtime
# it linked (static-runtime/RUNTIME/copyright). A program that was not built from this
# source tree, as its build recorded (cmake/source-state.cmake), is refused.
include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../tool-locale.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../source-date.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../sha256-file.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../script-support.cmake")
require_programs("The container image" PROGRAMS BUILDAH buildah buildah TAR tar tar JQ jq jq
  GZIP gzip gzip)
script_arguments(arguments)
list(POP_FRONT arguments directory)
source_state("${SOURCE_DIR}" "${GIT}")
source_state_date(date "${SOURCE_DIR}")
execute_process(
  COMMAND date -u -d "@${date}" +%Y-%m-%dT%H:%M:%SZ
  OUTPUT_VARIABLE created
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)

# Every platform's program, built from this very tree, or the workflows that
# build those missing or built from another.
set(platforms "")
set(missing "")
set(stale "")
foreach(row IN LISTS target_rows)
  read_target_row("${row}")
  if(NOT row_platform STREQUAL -)
    set(build "${BUILD_ROOT}/${row_workflow}")
    set(program "${build}/hallo-static")
    # The runtime is the one the build linked and kept the notice of, not
    # the one this builder would link: another Debian release may make the
    # image of this one's programs, and must make the same bytes.
    file(GLOB runtime RELATIVE "${build}/static-runtime" "${build}/static-runtime/*")
    source_state_recorded(built "${build}/source-state")
    list(LENGTH runtime runtimes)
    if(NOT EXISTS "${program}" OR runtimes EQUAL 0)
      list(APPEND missing "${row_workflow}")
    elseif(NOT runtimes EQUAL 1 OR NOT EXISTS "${build}/static-runtime/${runtime}/copyright")
      list(JOIN runtime ", " runtime)
      list(APPEND stale "${program} (the notices of ${runtime}: configure it afresh)")
    elseif(NOT built STREQUAL source_state_text)
      list(APPEND stale "${program} (built from ${built})")
    endif()
    list(APPEND platforms "${row_platform}" "${build}" "${runtime}")
  endif()
endforeach()
if(missing)
  list(TRANSFORM missing PREPEND "cmake --workflow --preset ")
  list(JOIN missing "; " missing)
  message(FATAL_ERROR "The container image holds every Linux target's static program; "
    "run first: ${missing}")
endif()
if(stale)
  list(JOIN stale "\n  " stale)
  message(FATAL_ERROR "The container image is made of ${source_state_text}, and these "
    "static programs are not: run their workflows again:\n  ${stale}")
endif()

set(layout "${WORK}/layout")
file(REMOVE_RECURSE "${layout}")
file(MAKE_DIRECTORY "${WORK}")
# buildah's store, and its home (where a rootless buildah keeps its
# configuration), are the image build's own: neither the machine's container
# storage nor the builder's settings take part, whatever HOME is. The store
# is a fresh temporary folder, not the build folder: a rootless buildah
# cannot make folders in a container's root on every file system the build
# folder may be on (FUSE), and it is gone when the image is written or fails.
execute_process(
  COMMAND mktemp -d -t hallo-image.XXXXXXXX
  OUTPUT_VARIABLE store
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY "${store}/home")
set(buildah "${CMAKE_COMMAND}" -E env "HOME=${store}/home" "XDG_CONFIG_HOME=${store}/home/.config"
  "XDG_DATA_HOME=${store}/home/.local/share" --unset=CONTAINERS_CONF --unset=CONTAINERS_STORAGE_CONF
  --unset=REGISTRIES_CONFIG_PATH
  "${BUILDAH}" --root "${store}/root" --runroot "${store}/run" --storage-driver vfs)
function(buildah)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT" "")
  execute_process(
    COMMAND ${buildah} ${arg_UNPARSED_ARGUMENTS}
    OUTPUT_VARIABLE output
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE_RECURSE "${store}")
    list(JOIN arg_UNPARSED_ARGUMENTS " " command)
    message(FATAL_ERROR "buildah ${command}: ${failed}")
  endif()
  if(arg_OUTPUT)
    set(${arg_OUTPUT} "${output}" PARENT_SCOPE)
  endif()
endfunction()

# What each image and the index say of themselves, KEY=VALUE, none empty.
set(annotations
  "org.opencontainers.image.title=${NAME}"
  "org.opencontainers.image.description=${SUMMARY}"
  "org.opencontainers.image.version=${VERSION}"
  "org.opencontainers.image.created=${created}")
if(source_commit)
  list(APPEND annotations "org.opencontainers.image.revision=${source_commit}")
endif()

set(index "${NAME}:${VERSION}")
set(all_licenses "")
buildah(manifest create "${index}")
while(platforms)
  list(POP_FRONT platforms platform build runtime)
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
  static_runtime_license(runtime_license "${runtime}")
  set(licenses "${LICENSE}")
  if(NOT runtime_license STREQUAL LICENSE)
    set(licenses "${LICENSE} AND ${runtime_license}")
  endif()
  list(APPEND all_licenses ${LICENSE} ${runtime_license})
  buildah(from --quiet --os "${os}" --arch "${arch}" ${variant} scratch OUTPUT container)
  buildah(copy --quiet --chmod 0755 --chown 0:0 "${container}" "${build}/hallo-static" /hallo)
  buildah(copy --quiet --chmod 0644 --chown 0:0 "${container}" "${SOURCE_DIR}/LICENSE"
    "/usr/share/licenses/${NAME}/LICENSE")
  buildah(copy --quiet --chmod 0644 --chown 0:0 "${container}"
    "${build}/static-runtime/${runtime}/copyright" "/usr/share/licenses/${runtime}/copyright")
  # buildah gives an image FROM scratch empty base.name and base.digest
  # annotations: there is no base to name.
  set(config --annotation org.opencontainers.image.base.digest-
    --annotation org.opencontainers.image.base.name-)
  foreach(annotation IN LISTS annotations ITEMS "org.opencontainers.image.licenses=${licenses}")
    list(APPEND config --annotation "${annotation}")
  endforeach()
  # The working folder is written, as buildah 1.39 writes one of its own
  # (/) where 1.28 writes none.
  buildah(config --os "${os}" --arch "${arch}" ${variant} --entrypoint "[\"/hallo\"]" --user "${USER}"
    --workingdir /
    --label "org.opencontainers.image.version=${VERSION}"
    --label "org.opencontainers.image.licenses=${licenses}"
    ${config} "${container}")
  buildah(commit --quiet --format oci --timestamp "${date}" --omit-history --identity-label=false
    --manifest "${index}" "${container}")
  buildah(rm "${container}")
endwhile()
buildah(manifest push --quiet --all --format oci "${index}" "oci:${layout}:${index}")
file(REMOVE_RECURSE "${store}")

# What buildah leaves to its version is written again here, so that every
# builder's buildah gives the same bytes: the layout's version file, and
# each image's layer, packed again by tar and gzip (buildah 1.39 writes a
# tar entry's mode without its file type, 1.28 with it), and then its
# configuration and manifest, each under its new digest, and the index's
# entry for it. Both this tar and the layout's are of GNU's format, whose
# headers GNU tar 1.34 and 1.35 write alike; 1.35 leaves a ustar header's
# device numbers empty where 1.34 writes zeros.
set(blobs "${layout}/blobs/sha256")
file(WRITE "${layout}/oci-layout" "{\"imageLayoutVersion\":\"1.0.0\"}")
# jq_blob(VAR FILTER ARG...): the blob that jq's FILTER makes of the blob
# of the last ARG (a digest), under its own digest, which VAR is set to, and
# VAR_size to its size; the old blob is gone.
function(jq_blob var filter)
  set(arguments "${ARGN}")
  list(POP_BACK arguments old)
  string(REPLACE "sha256:" "${blobs}/" old "${old}")
  execute_process(
    COMMAND "${JQ}" -cjS ${arguments} "${filter}" "${old}"
    OUTPUT_FILE "${layout}/blob.new"
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${old}")
  file(SHA256 "${layout}/blob.new" sha256)
  file(SIZE "${layout}/blob.new" size)
  file(RENAME "${layout}/blob.new" "${blobs}/${sha256}")
  set(${var} "sha256:${sha256}" PARENT_SCOPE)
  set(${var}_size "${size}" PARENT_SCOPE)
endfunction()
execute_process(
  COMMAND "${JQ}" -r ".manifests[0].digest" "${layout}/index.json"
  OUTPUT_VARIABLE index_blob
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "sha256:" "" index_blob "${index_blob}")
execute_process(
  COMMAND "${JQ}" -r ".manifests[].digest" "${blobs}/${index_blob}"
  OUTPUT_VARIABLE manifests
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" manifests "${manifests}")
set(position 0)
foreach(manifest IN LISTS manifests)
  string(REPLACE "sha256:" "${blobs}/" manifest_file "${manifest}")
  execute_process(
    COMMAND "${JQ}" -r ".config.digest, (.layers | if length == 1 then .[0].digest else error(\"not one layer\") end)"
      "${manifest_file}"
    OUTPUT_VARIABLE blob
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" blob "${blob}")
  list(GET blob 0 config)
  list(GET blob 1 layer)
  string(REPLACE "sha256:" "${blobs}/" layer "${layer}")
  set(tree "${WORK}/layer")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}")
  execute_process(
    COMMAND "${TAR}" --extract --gzip --file "${layer}" --directory "${tree}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${layer}")
  file(GLOB entries RELATIVE "${tree}" "${tree}/*")
  execute_process(
    COMMAND "${TAR}" --create --file - --directory "${tree}"
      --format=gnu --sort=name "--mtime=@${date}" --owner=0 --group=0 --numeric-owner
      --mode=u=rwX,go=rX ${entries}
    OUTPUT_FILE "${WORK}/layer.tar"
    COMMAND_ERROR_IS_FATAL ANY)
  file(SHA256 "${WORK}/layer.tar" diff_id)
  execute_process(
    COMMAND "${GZIP}" -9 --no-name --stdout "${WORK}/layer.tar"
    OUTPUT_FILE "${layout}/blob.new"
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}" "${WORK}/layer.tar")
  file(SHA256 "${layout}/blob.new" layer)
  file(SIZE "${layout}/blob.new" layer_size)
  file(RENAME "${layout}/blob.new" "${blobs}/${layer}")
  jq_blob(config ".rootfs.diff_ids = [$diff_id]" --arg diff_id "sha256:${diff_id}" "${config}")
  jq_blob(manifest ".config.digest = $config | .config.size = $config_size
      | .layers[0].digest = $layer | .layers[0].size = $layer_size"
    --arg config "${config}" --argjson config_size "${config_size}"
    --arg layer "sha256:${layer}" --argjson layer_size "${layer_size}" "${manifest}")
  # The index's blob keeps its old name until its annotations are written.
  execute_process(
    COMMAND "${JQ}" -c --argjson n "${position}" --arg digest "${manifest}" --argjson size "${manifest_size}"
      ".manifests[$n].digest = $digest | .manifests[$n].size = $size" "${blobs}/${index_blob}"
    OUTPUT_FILE "${layout}/index.new"
    COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${layout}/index.new" "${blobs}/${index_blob}")
  math(EXPR position "${position} + 1")
endforeach()

# buildah cannot annotate the index itself: the index blob is written again
# with the annotations, under its new digest, and index.json points at it.
list(REMOVE_DUPLICATES all_licenses)
list(JOIN all_licenses " AND " all_licenses)
list(APPEND annotations "org.opencontainers.image.licenses=${all_licenses}")
list(SORT annotations)
set(json "{}")
foreach(annotation IN LISTS annotations)
  string(REGEX MATCH "^([^=]+)=(.*)$" pair "${annotation}")
  string(JSON json SET "${json}" "${CMAKE_MATCH_1}" "\"${CMAKE_MATCH_2}\"")
endforeach()
jq_blob(index_digest ".annotations = $annotations" --argjson annotations "${json}"
  "sha256:${index_blob}")
string(REPLACE "sha256:" "" index_digest_hex "${index_digest}")
execute_process(
  COMMAND "${JQ}" -cj --arg digest "${index_digest}" --argjson size "${index_digest_size}"
    ".manifests[0].digest = $digest | .manifests[0].size = $size" "${layout}/index.json"
  OUTPUT_FILE "${layout}/index.json.new"
  COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${layout}/index.json.new" "${layout}/index.json")

# Docker 20.10's daemon loads no OCI layout: only its own archive's
# manifest.json, which lists each image by the paths of its configuration
# and layers (gzip-compressed layers it takes as they are) with its names.
# Newer Docker writes one beside an OCI layout too; the other clients pass
# over it. Docker keeps one image for a name, the last it loads, whatever
# its platform: so the list holds the first row's platform's image alone,
# named as the index is, and the other platforms come from a registry.
execute_process(
  COMMAND "${JQ}" -r ".manifests[0].digest" "${blobs}/${index_digest_hex}"
  OUTPUT_VARIABLE first
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "sha256:" "${layout}/blobs/sha256/" first "${first}")
execute_process(
  COMMAND "${JQ}" -cj --arg name "${index}"
    "def path: \"blobs/\" + sub(\":\"; \"/\");
      [{Config: (.config.digest | path), RepoTags: [$name], Layers: [.layers[].digest | path]}]"
    "${first}"
  OUTPUT_FILE "${layout}/manifest.json"
  COMMAND_ERROR_IS_FATAL ANY)

release_file(archive oci "${VERSION}")
set(archive "${directory}/${archive}")
file(MAKE_DIRECTORY "${directory}")
execute_process(
  COMMAND "${TAR}" --create --file "${archive}" --directory "${layout}"
    --format=gnu --sort=name "--mtime=@${date}" --owner=0 --group=0 --numeric-owner
    --mode=u=rwX,go=rX
    oci-layout index.json manifest.json blobs
  COMMAND_ERROR_IS_FATAL ANY)
write_sha256("${archive}")
message(STATUS "Wrote ${archive}")
