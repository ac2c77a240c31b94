# Writes the source release into DIRECTORY: hallo-VERSION.tar.gz, with a
# SHA-256 file beside it, signed when a key is given:
#
#   cmake -DSOURCE_DIR=... -DPROJECT=hallo -DRECIPE=... -DPACKAGER=... -DDIRECTORY=...
#         -P source.cmake
#
# git makes it from the commit checked out, and only from a work tree that
# has no changes to it, so that what the tarball holds, and the version in
# its name, are that commit's: every clone of one commit gives the same
# bytes. .gitattributes leaves out what only CI needs and writes the commit
# into packaging/source-commit, which every package made from the tarball takes
# its date from. RECIPE, the RPM recipe filled in for this version, is added
# at the top, for rpmbuild -ta.
#
# Nothing of the builder's git configuration may change the bytes: git runs
# with no system or user configuration and no attributes but the commit's
# own, from a repository of its own that borrows this one's objects, so
# that neither .git/config nor .git/info/attributes take part. Line endings,
# the modes' umask and the compressor are fixed here, gzip without a name or
# a time in its header.
#
# Then rpmbuild makes the source RPM, hallo-VERSION-1.src.rpm, of the tarball
# and the recipe, which rpmbuild --rebuild turns into the binary RPM. Both
# are named as the release names them (release_file, cmake/targets.cmake).
#
# With HALLO_SIGNING_KEY in the environment, the tarball gets its detached,
# armored signature, NAME-VERSION.tar.gz.asc, and the source RPM its own,
# each checked against that key alone; without it, an older signature is
# removed. Each is made and signed in a scratch folder, and reaches DIRECTORY
# with its signature once that verifies: one that is not so signed, or whose
# signing is interrupted, is not left there, nor an older one.
include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../tool-locale.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../signing.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../source-state.cmake")
require_programs("The source tarball" PROGRAMS GIT git git GZIP gzip gzip RPMBUILD rpmbuild rpm
  FAKEROOT fakeroot fakeroot)
if(signing_key)
  signing_require_rpm()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../targets.cmake")

file(REAL_PATH "${SOURCE_DIR}" source_dir)
if(NOT EXISTS "${source_dir}/.git")
  message(FATAL_ERROR "The source tarball is made by git from a checkout; "
    "${source_dir} is not one")
endif()
require_committed("The source tarball" "${source_dir}" "${GIT}" "")
include("${CMAKE_CURRENT_LIST_DIR}/../rpm-recipe.cmake")

# The version, as the commit's CMakeLists.txt has it.
set(git "${GIT}" -c "safe.directory=${source_dir}")
execute_process(
  COMMAND ${git} show "${source_commit}:CMakeLists.txt"
  WORKING_DIRECTORY "${source_dir}"
  OUTPUT_VARIABLE lists
  COMMAND_ERROR_IS_FATAL ANY)
include("${CMAKE_CURRENT_LIST_DIR}/../project-version.cmake")
project_version(version "${lists}" "The commit's CMakeLists.txt")
set(name "${PROJECT}-${version}")
changelog_require_latest("${source_dir}" "${PROJECT}" "${version}")
file(STRINGS "${RECIPE}" recipe_version REGEX "^Version: ")
if(NOT recipe_version MATCHES " ${version}$")
  message(FATAL_ERROR "${RECIPE} is not of the commit's version ${version}: configure again")
endif()
release_file(tarball_name source "${version}")
set(tarball "${DIRECTORY}/${tarball_name}")
release_file(srpm rpm "${version}" src)
set(srpm_path "${DIRECTORY}/${srpm}")
file(REMOVE "${tarball}" "${tarball}.sha256" "${tarball}.asc" "${srpm_path}" "${srpm_path}.sha256")

execute_process(
  COMMAND ${git} rev-parse --path-format=absolute --git-common-dir
  WORKING_DIRECTORY "${source_dir}"
  OUTPUT_VARIABLE git_dir
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
scratch_folder(scratch source)
set(isolated "${scratch}/git")
file(MAKE_DIRECTORY "${scratch}/home")
set(git_isolated "${CMAKE_COMMAND}" -E env "HOME=${scratch}/home" "XDG_CONFIG_HOME=${scratch}/home"
  GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_ATTR_NOSYSTEM=1)
foreach(variable IN ITEMS GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY
    GIT_ALTERNATE_OBJECT_DIRECTORIES GIT_CONFIG_PARAMETERS GIT_CONFIG_COUNT)
  list(APPEND git_isolated "--unset=${variable}")
endforeach()
list(APPEND git_isolated "${GIT}")
execute_process(
  COMMAND ${git_isolated} init --quiet --bare "${isolated}"
  COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${isolated}/objects/info/alternates" "${git_dir}/objects\n")

signing_scratch(release)
execute_process(
  COMMAND ${git_isolated} "--git-dir=${isolated}"
    -c core.autocrlf=false -c core.eol=lf
    -c tar.umask=022
    -c "tar.tar.gz.command=gzip -9n"
    archive --format=tar.gz "--prefix=${name}/" "--add-file=${RECIPE}"
    --output "${release}/${tarball_name}" "${source_commit}"
  RESULT_VARIABLE status)
file(REMOVE_RECURSE "${scratch}")
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${release}")
  message(FATAL_ERROR "git archive failed")
endif()
signing_publish("${release}" "${tarball_name}" "${DIRECTORY}"
  "${tarball_name} is not signed with ${signing_key}" SHA256)
message(STATUS "Wrote ${tarball}")
if(signing_key)
  message(STATUS "Wrote ${tarball}.asc")
endif()

# The source RPM, made in a folder of its own under /tmp, that rpm records
# nothing of this machine's paths, at one thread, and dated as the packages,
# in UTC, whatever the builder's time zone; under
# fakeroot, as rpm records the packer as its files' owner.
include("${CMAKE_CURRENT_LIST_DIR}/../source-date.cmake")
source_state_date(date "${source_dir}")
scratch_folder(top rpm)
file(MAKE_DIRECTORY "${top}/sources")
file(COPY_FILE "${tarball}" "${top}/sources/${name}.tar.gz")
file(COPY_FILE "${RECIPE}" "${top}/sources/${PROJECT}.spec")
# The source RPM records its files' modes, which are not to follow the
# packer's umask.
file(CHMOD "${top}/sources/${name}.tar.gz" "${top}/sources/${PROJECT}.spec"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
rpm_reproducible_defines(reproducible "${PACKAGER}" "${RPMBUILD}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "HOME=${top}" "SOURCE_DATE_EPOCH=${date}" TZ=UTC0
    "${FAKEROOT}" -- "${RPMBUILD}" -bs --quiet
    --define "_topdir ${top}"
    --define "_srcrpmdir ${top}"
    --define "_sourcedir ."
    --define "_builddir /builddir"
    --define "_smp_build_ncpus 1"
    ${reproducible}
    "${PROJECT}.spec"
  WORKING_DIRECTORY "${top}/sources"
  OUTPUT_QUIET
  RESULT_VARIABLE status)
set(srpm_failure "${srpm} is not made, or not signed with ${signing_key}")
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${top}")
  message(FATAL_ERROR "${srpm_failure}: rpmbuild -bs failed")
endif()
signing_publish("${top}" "${srpm}" "${DIRECTORY}" "${srpm_failure}" RPM SHA256)
message(STATUS "Wrote ${srpm_path}")
