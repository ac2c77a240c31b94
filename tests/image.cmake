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
set(platforms "")
set(all_licenses "${HALLO_LICENSE}")
foreach(row IN LISTS target_rows)
  read_target_row("${row}")
  if(NOT row_platform STREQUAL -)
    list(APPEND platforms "${row_platform}")
    static_runtime(runtime)
    static_runtime_license(runtime_license ${runtime})
    set(licenses "${HALLO_LICENSE}")
    if(NOT runtime_license STREQUAL HALLO_LICENSE)
      set(licenses "${HALLO_LICENSE} AND ${runtime_license}")
    endif()
    list(APPEND all_licenses ${runtime_license})
    # musl keeps a layer within 40 KiB; glibc's static runtime is ten
    # times that, and has no bound.
    set(max_layer 40960)
    if(runtime STREQUAL "glibc")
      set(max_layer -)
    endif()
    add_test(NAME "oci: ${row_platform}"
      COMMAND ${check_oci} platform ${oci} "${row_platform}" "${licenses}" "${row_header}" ${max_layer}
        "${PROJECT_SOURCE_DIR}/LICENSE" ${runtime}
        "${HALLO_BUILD_ROOT}/${row_workflow}/static-runtime/${runtime}/copyright" ${date_command})
  endif()
endforeach()
list(REMOVE_DUPLICATES all_licenses)
list(JOIN all_licenses " AND " all_licenses)
list(LENGTH platforms count)
list(JOIN platforms " " platforms)
add_test(NAME "oci: one index of ${count} platforms, named ${PROJECT_NAME}:${PROJECT_VERSION}"
  COMMAND ${check_oci} index ${oci} "${all_licenses}" "${platforms}" ${date_command})
