# hallo_rpm_recipe(OUTPUT) writes the RPM recipe for this version, from
# packaging/hallo.spec.in: what the release's RPMs are built by, and what the
# source tarball carries for rpmbuild -ta. Its summary and description are
# the packages' (CPACK_PACKAGE_DESCRIPTION_SUMMARY, CPACK_PACKAGE_DESCRIPTION),
# its history the changelog's, in RPM's form; a % would start a macro, so it
# is doubled.
include("${CMAKE_CURRENT_LIST_DIR}/changelog.cmake")
function(hallo_rpm_recipe output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/changelog" "${PROJECT_SOURCE_DIR}/packaging/hallo.spec.in")
  set(name "${PROJECT_NAME}")
  set(version "${PROJECT_VERSION}")
  set(license "${HALLO_LICENSE}")
  # RPM's summary starts with a capital.
  string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first)
  string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  string(REPLACE "%" "%%" summary "${first}${rest}")
  string(REPLACE "%" "%%" description "${CPACK_PACKAGE_DESCRIPTION}")
  changelog_rpm(changelog "${PROJECT_SOURCE_DIR}")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/hallo.spec.in" "${output}" @ONLY)
endfunction()
