# cpack runs this once it has packed the archive, to make the RPM package
# with a SHA-256 file beside it. It holds what the install rule installs,
# into /usr, as the Debian package does (the very program of the archive),
# with README.md and changelog as its documentation and LICENSE as its
# license. cmake/hallo-rpm.in is rpmbuild's recipe; it packs what is staged,
# and its own dependency generator finds the program's Requires.
# cmake/pack.cmake gives rpmbuild's path as CPACK_HALLO_RPMBUILD.
include("${CMAKE_CURRENT_LIST_DIR}/stage.cmake")

set(name "${CPACK_PACKAGE_NAME}")
set(version "${CPACK_PACKAGE_VERSION}")
set(source "${CPACK_HALLO_SOURCE_DIR}")
set(architecture "${CPACK_HALLO_RPM_ARCHITECTURE}")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/rpm")
if(NOT architecture OR architecture STREQUAL -)
  message(FATAL_ERROR "cmake/targets.txt names no RPM architecture for this target. "
    "To pack without the RPM, configure with -DHALLO_RPM=OFF")
endif()
file(REMOVE_RECURSE "${work}")

set(staged "${work}/staged")
stage_usr("${staged}")
# %doc and %license take their files from the build folder.
set(docs "${work}/build")
file(MAKE_DIRECTORY "${docs}")
foreach(file IN ITEMS README.md changelog LICENSE)
  file(COPY_FILE "${source}/${file}" "${docs}/${file}")
endforeach()

# The release history in RPM's form, newest first as in Debian's: from
#   hallo (1.0.0) unstable; urgency=medium
#     * Text,
#       more text.
#    -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
# to
#   * Tue Dec 22 2026 Name <address> - 1.0.0-1
#   - Text,
#     more text.
# A % would start a macro, so it is doubled. Lines are split by hand, as a
# CMake list would split them at every semicolon too.
file(READ "${source}/changelog" text)
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(changelog "")
set(entry "")
foreach(line IN LISTS lines)
  string(REPLACE "${semicolon}" ";" line "${line}")
  string(REPLACE "%" "%%" line "${line}")
  if(line MATCHES "^[^ ]+ \\(([^)]+)\\) ")
    set(entry_version "${CMAKE_MATCH_1}")
    set(entry "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND entry "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND entry "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    if(changelog)
      string(APPEND changelog "\n")
    endif()
    string(APPEND changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5}"
      " ${CMAKE_MATCH_1} - ${entry_version}-1\n${entry}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "changelog: a line that is not of Debian's format: '${line}'")
  endif()
endforeach()
string(STRIP "${changelog}" changelog)

set(summary "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
string(SUBSTRING "${summary}" 0 1 first)
string(SUBSTRING "${summary}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(summary "${first}${rest}")
set(description "${CPACK_PACKAGE_DESCRIPTION}")
set(packager "${CPACK_PACKAGE_CONTACT}")
set(license "${CPACK_HALLO_LICENSE}")
configure_file("${source}/cmake/hallo-rpm.in" "${work}/${name}.rpm-recipe" @ONLY)

# Every macro that would make the bytes depend on the builder is fixed here,
# and HOME is a folder of the build's, so that no ~/.rpmmacros takes part:
# - the build time and every file's time are SOURCE_DATE_EPOCH (set before
#   this runs), and the build host is not this machine's name;
# - gzip, which every rpm reads, at one thread;
# - no /usr/lib/.build-id links, no debuginfo package, and none of the
#   distribution's post-install scripts: they would strip the program again
#   with this machine's strip, and it is to stay the archive's bytes;
# - documentation in /usr/share/doc/NAME, as RPM distributions have it.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "HOME=${work}"
    "${CPACK_HALLO_RPMBUILD}" -bb --quiet --target "${architecture}"
    --define "_topdir ${work}/top"
    --define "_builddir ${docs}"
    --define "_tmppath ${work}/tmp"
    --define "_rpmdir ${CPACK_PACKAGE_DIRECTORY}"
    --define "_rpmfilename ${CPACK_HALLO_RPM_FILE}"
    --define "use_source_date_epoch_as_buildtime 1"
    --define "clamp_mtime_to_source_date_epoch 1"
    --define "source_date_epoch_from_changelog 0"
    --define "_buildhost localhost"
    --define "_binary_payload w9.gzdio"
    --define "_build_id_links none"
    --define "debug_package %{nil}"
    --define "__os_install_post %{nil}"
    --define "_docdir_fmt %%{NAME}"
    "${work}/${name}.rpm-recipe"
  OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)

set(rpm "${CPACK_PACKAGE_DIRECTORY}/${CPACK_HALLO_RPM_FILE}")
file(SHA256 "${rpm}" sha256)
file(WRITE "${rpm}.sha256" "${sha256}  ${CPACK_HALLO_RPM_FILE}\n")
