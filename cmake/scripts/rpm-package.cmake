# cpack runs this once it has packed the archive, to make the RPM package
# with a SHA-256 file beside it: rpmbuild -bb of the project's RPM recipe
# (packaging/hallo.spec.in, filled in as CPACK_HALLO_RPM_RECIPE) --with prebuilt, which
# installs this very build into the package, as the Debian package holds it:
# the program is the archive's bytes. README.md and changelog are its
# documentation and LICENSE its license; rpm's own dependency generator
# finds the program's Requires. cmake/scripts/pack.cmake gives rpmbuild's path as
# CPACK_HALLO_RPMBUILD.
include("${CMAKE_CURRENT_LIST_DIR}/../rpm-recipe.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../script-support.cmake")
set(architecture "${CPACK_HALLO_RPM_ARCHITECTURE}")
if(NOT architecture OR architecture STREQUAL -)
  message(FATAL_ERROR "targets.txt names no RPM architecture for this target. "
    "To pack without the RPM, configure with -DHALLO_RPM=OFF")
endif()
changelog_require_latest("${CPACK_HALLO_SOURCE_DIR}" "${CPACK_PACKAGE_NAME}" "${CPACK_PACKAGE_VERSION}")

# rpm's folders are in a short folder of their own under /tmp: rpm writes
# them into shell scripts and expands % in them, so the checkout's path,
# whatever it holds, never reaches them. The build's folders reach the
# recipe in the environment alone.
scratch_folder(top rpm)
file(COPY_FILE "${CPACK_HALLO_RPM_RECIPE}" "${top}/hallo.spec")

# Every macro that would make the bytes depend on the builder is fixed here,
# and HOME is the scratch folder, so that no ~/.rpmmacros takes part: those
# of every RPM (cmake/rpm-recipe.cmake), with SOURCE_DATE_EPOCH set before
# this runs; no /usr/lib/.build-id links, no debuginfo package, and none of
# the distribution's post-install scripts: they would strip the program
# again with this machine's strip, and it is to stay the archive's bytes;
# documentation in /usr/share/doc/NAME, as RPM distributions have it.
rpm_reproducible_defines(reproducible "${CPACK_PACKAGE_CONTACT}" "${CPACK_HALLO_RPMBUILD}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "HOME=${top}" TZ=UTC0
    "HALLO_BUILD_DIR=${CPACK_HALLO_BINARY_DIR}" "HALLO_SOURCE_DIR=${CPACK_HALLO_SOURCE_DIR}"
    "HALLO_BUILD_CONFIG=${CPACK_BUILD_CONFIG}"
    "HALLO_CMAKE=${CMAKE_COMMAND}"
    "${CPACK_HALLO_RPMBUILD}" -bb --quiet --with prebuilt --target "${architecture}"
    --define "_topdir ${top}"
    --define "_tmppath ${top}/tmp"
    --define "_rpmdir ${top}/rpms"
    --define "_rpmfilename ${CPACK_HALLO_RPM_FILE}"
    ${reproducible}
    --define "_build_id_links none"
    --define "debug_package %{nil}"
    --define "__os_install_post %{nil}"
    --define "_docdir_fmt %%{NAME}"
    "${top}/hallo.spec"
  OUTPUT_QUIET
  RESULT_VARIABLE status)
if(status EQUAL 0)
  file(COPY_FILE "${top}/rpms/${CPACK_HALLO_RPM_FILE}" "${CPACK_PACKAGE_DIRECTORY}/${CPACK_HALLO_RPM_FILE}")
endif()
file(REMOVE_RECURSE "${top}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "rpmbuild failed")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../sha256-file.cmake")
write_sha256("${CPACK_PACKAGE_DIRECTORY}/${CPACK_HALLO_RPM_FILE}")
