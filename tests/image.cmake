# The container image: its index of every Linux target's platform, and each
# platform's image, dated as the packages are (cmake/source-date.cmake).
if(NOT HALLO_TEST_IMAGE)
  return()
endif()

set(image "${HALLO_PACKAGE_DIRECTORY}/${HALLO_IMAGE_FILE}")
set(check_oci "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-oci.sh")
set(oci "${image}" "${PROJECT_NAME}" "${PROJECT_VERSION}" "${HALLO_SOURCE_STATE}"
  "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
set(date_command "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DGIT=${GIT}"
  -P "${PROJECT_SOURCE_DIR}/cmake/source-date.cmake")
# What the image should say is expected/'s, not worked out here as the image
# script works it out, so that a mistake the two share is still caught: the
# platforms of its index, in order (oci-platforms.txt), and the licences of
# an image of each C runtime and of the index (oci-licenses.txt, "musl
# LICENSES", "index LICENSES"). Which runtime each platform's program holds
# is its row's, and the builder's (static_runtime).
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/expected/oci-platforms.txt" platforms)
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/expected/oci-licenses.txt" expected_licenses)
foreach(line IN LISTS expected_licenses)
  string(REGEX MATCH "^([^ ]+) (.+)$" line "${line}")
  set("licenses_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
endforeach()
foreach(row IN LISTS target_rows)
  read_target_row("${row}")
  if(row_platform IN_LIST platforms)
    static_runtime(runtime)
    # musl keeps a layer within 40 KiB; glibc's static runtime is ten
    # times that, and has no bound.
    set(max_layer 40960)
    if(runtime STREQUAL "glibc")
      set(max_layer -)
    endif()
    add_test(NAME "oci: ${row_platform}"
      COMMAND ${check_oci} platform ${oci} "${row_platform}" "${licenses_${runtime}}" "${row_header}"
        ${max_layer} "${PROJECT_SOURCE_DIR}/LICENSE" ${runtime}
        "${HALLO_BUILD_ROOT}/${row_workflow}/static-runtime/${runtime}/copyright" "${HALLO_IMAGE_USER}"
        ${date_command})
  endif()
endforeach()
list(LENGTH platforms count)
list(JOIN platforms " " platforms)
add_test(NAME "oci: one index of ${count} platforms, named ${PROJECT_NAME}:${PROJECT_VERSION}"
  COMMAND ${check_oci} index ${oci} "${licenses_index}" "${platforms}" ${date_command})
