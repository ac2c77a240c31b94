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

# rpm_reproducible_defines(VAR PACKAGER RPMBUILD) sets VAR to rpmbuild's
# --define arguments that keep the builder out of an RPM's bytes, binary or
# source: the build time and every file's time are SOURCE_DATE_EPOCH (which
# the caller sets, with TZ=UTC0), the build host is not this machine's name,
# the packager is PACKAGER, the payload is gzip (which every rpm reads) at
# one thread, and there is no distribution's tag in the release. rpm 4.20
# (Debian 13) warns that clamp_mtime_to_source_date_epoch is deprecated for
# build_mtime_policy, which rpm 4.18 (Debian 12) does not know.
function(rpm_reproducible_defines var packager rpmbuild)
  string(REPLACE "%" "%%" packager "${packager}")
  execute_process(COMMAND "${rpmbuild}" --version
    OUTPUT_VARIABLE rpm_version COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" rpm_version "${rpm_version}")
  if(rpm_version VERSION_GREATER_EQUAL 4.20)
    set(mtime "build_mtime_policy clamp_to_source_date_epoch")
  else()
    set(mtime "clamp_mtime_to_source_date_epoch 1")
  endif()
  set(${var}
    --define "dist %{nil}"
    --define "packager ${packager}"
    --define "use_source_date_epoch_as_buildtime 1"
    --define "${mtime}"
    --define "source_date_epoch_from_changelog 0"
    --define "_buildhost localhost"
    --define "_binary_payload w9.gzdio"
    --define "_source_payload w9.gzdio"
    PARENT_SCOPE)
endfunction()
