# The package repository, made from the release's packages in the package
# folder (the package workflows make them first) into folders of the tests'
# own, and read as apt and dnf read it, with throwaway keys. A repository
# holds only what was committed: in a work tree with changes these tests are
# skipped (77).
if(NOT HALLO_TEST_REPOSITORY)
  return()
endif()

set(check_repository "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-repository.sh")
set(committed "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/when-committed.sh" "${HALLO_SOURCE_STATE}")
set(trees "${CMAKE_CURRENT_BINARY_DIR}/repository")
set(gnupg "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/gnupg.sh" "${CMAKE_CURRENT_BINARY_DIR}/repository-gnupg-home")
set(key hallo-tests@example.invalid)
# repository_from(VAR BASE [FILES]): the command that makes a tree with BASE
# as the last release's, of this release's packages or those FILES lists;
# it takes the package folder and the tree's folder.
function(repository_from var base)
  set(files "${HALLO_REPOSITORY_FILES}")
  if(ARGN)
    set(files "${ARGN}")
  endif()
  set(${var} env "HALLO_REPOSITORY_BASE=${base}" ${HALLO_REPOSITORY_COMMAND} "${files}"
    PARENT_SCOPE)
endfunction()
repository_from(repository "${trees}/none")
set(with_key ${gnupg} run env HALLO_SIGNING_KEY=${key})
function(repository_test name)
  add_test(NAME "repository: ${name}" COMMAND ${committed} ${ARGN})
  set_tests_properties("repository: ${name}" PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
# repository_tests(FIXTURES TABLE): a test for each row "NAME | COMMAND",
# each needing FIXTURES; a row's COMMAND is a list, ";" between its words.
function(repository_tests fixtures table)
  table_rows(rows "${table}")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^([^|]+[^ |]) +[|] +(.+)$" row "${row}")
    repository_test("${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
    set_tests_properties("repository: ${CMAKE_MATCH_1}" PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endforeach()
endfunction()

# The release's .deb and .rpm files, and their Debian and RPM architectures.
include("${HALLO_REPOSITORY_FILES}")
set(names "")
set(debian_architectures "")
set(rpm_architectures "")
while(release_files)
  list(POP_FRONT release_files name build)
  list(APPEND names "${name}")
  if(name MATCHES "_([^_]+)[.]deb$")
    list(APPEND debian_architectures "${CMAKE_MATCH_1}")
  elseif(name MATCHES "[.]([^.]+)[.]rpm$")
    list(APPEND rpm_architectures "${CMAKE_MATCH_1}")
  endif()
endwhile()
list(FILTER names INCLUDE REGEX "_amd64[.]deb$")
set(native_deb "${names}")

# The release key and another, and copies of the packages with their RPMs
# signed by it, as a signed release's are.
set(signed_packages "${trees}/signed-packages")
add_test(NAME "repository: make throwaway keys"
  COMMAND ${gnupg} make-keys "${key}" hallo-other@example.invalid hallo-expired@example.invalid)
include("${HALLO_REPOSITORY_FILES}")
set(all_names "")
while(release_files)
  list(POP_FRONT release_files name build)
  list(APPEND all_names "${name}")
endwhile()
repository_test("sign copies of the packages"
  ${gnupg} run env HALLO_SIGNING_KEY=${key}
    ${check_repository} sign-packages "${HALLO_PACKAGE_DIRECTORY}" "${signed_packages}" ${all_names})
repository_test("make it unsigned, and say so" ${repository} "${HALLO_PACKAGE_DIRECTORY}" "${trees}/unsigned")
set_tests_properties("repository: make it unsigned, and say so" PROPERTIES
  PASS_REGULAR_EXPRESSION "is not signed,[ \n]+as[ \n]+HALLO_SIGNING_KEY[ \n]+is[ \n]+not[ \n]+set")
repository_test("make it signed" ${with_key} ${repository} "${signed_packages}" "${trees}/signed")
add_test(NAME "repository: remove the keys" COMMAND ${gnupg} remove)
set_tests_properties("repository: make throwaway keys" PROPERTIES FIXTURES_SETUP repository-keys)
set_tests_properties("repository: remove the keys" PROPERTIES FIXTURES_CLEANUP repository-keys)
set_tests_properties("repository: sign copies of the packages" PROPERTIES
  FIXTURES_REQUIRED repository-keys FIXTURES_SETUP repository-signed-packages)
set_tests_properties("repository: make it unsigned, and say so" PROPERTIES FIXTURES_SETUP repository-unsigned)
set_tests_properties("repository: make it signed" PROPERTIES
  FIXTURES_REQUIRED "repository-keys;repository-signed-packages" FIXTURES_SETUP repository-signed)

# Read as apt and dnf read it, and refused once changed.
list(JOIN debian_architectures ";" debs)
list(JOIN rpm_architectures ";" rpms)
set(signed "${trees}/signed")
repository_tests("repository-keys;repository-signed" "
made again, the same bytes but the signatures, each good | ${gnupg};run;${check_repository};same-bytes;${signed};env;HALLO_SIGNING_KEY=${key};${repository};${signed_packages}
apt reads it, every architecture | ${check_repository};apt-reads;${signed};${PROJECT_VERSION};${debs}
dnf reads it, every architecture | ${check_repository};dnf-reads;${signed};${PROJECT_VERSION};${rpms}
apt refuses a Packages changed by one byte | ${check_repository};apt-refuses;packages-changed;${signed}
apt refuses a Release signed by another key | ${gnupg};run;${check_repository};apt-refuses;other-key;${signed}
apt refuses it unsigned | ${check_repository};apt-refuses;unsigned;${signed}
dnf refuses a repomd.xml changed by one byte | ${check_repository};dnf-refuses;repomd-changed;${signed}
dnf refuses a repomd.xml signed by another key | ${gnupg};run;${check_repository};dnf-refuses;other-key;${signed}
dnf refuses it unsigned | ${check_repository};dnf-refuses;unsigned;${signed}
")
set(unsigned "${trees}/unsigned")
repository_tests("repository-unsigned" "
made again unsigned, the same bytes | ${check_repository};same-bytes;${unsigned};${repository};${HALLO_PACKAGE_DIRECTORY}
unsigned, apt reads it only when told to trust it | ${check_repository};apt-reads-trusted;${unsigned};${PROJECT_VERSION};${debs}
unsigned, dnf reads it only with its checks off | ${check_repository};dnf-reads-unchecked;${unsigned};${PROJECT_VERSION};${rpms}
")

# Several versions: a tree of an older version (this release's native .deb
# as the package of 0.9.0, from a build of this commit, as that release
# would have made it), then this release added to it. The previous tree
# and its packages are checked before anything is taken from them.
set(old_packages "${trees}/old-packages")
string(REPLACE "_${PROJECT_VERSION}_" "_0.9.0_" old_deb "${native_deb}")
hallo_release_files("${CMAKE_CURRENT_BINARY_DIR}/old-files.cmake" "" "${old_deb}" "${PROJECT_BINARY_DIR}")
repository_from(old_repository "${trees}/none" "${CMAKE_CURRENT_BINARY_DIR}/old-files.cmake")
repository_test("an older version's tree, signed"
  ${with_key} ${check_repository} old-version "${HALLO_PACKAGE_DIRECTORY}/${native_deb}" 0.9.0
    "${old_packages}" "${trees}/old" ${old_repository})
set_tests_properties("repository: an older version's tree, signed" PROPERTIES
  FIXTURES_REQUIRED repository-keys FIXTURES_SETUP repository-old)
repository_from(onto_old "${trees}/old")
# What changed-base runs, with a base of its own.
set(repository_onto ${HALLO_REPOSITORY_COMMAND} "${HALLO_REPOSITORY_FILES}")
repository_from(onto_unsigned "${trees}/unsigned")
repository_tests("repository-keys;repository-signed-packages;repository-old;repository-unsigned" "
the last release's tree kept, this one added | ${with_key};${check_repository};keeps-versions;${trees}/both;0.9.0 ${PROJECT_VERSION};${onto_old};${signed_packages}
a version published again with other bytes is refused | ${check_repository};refuses;with other bytes;${trees}/again;${onto_unsigned};${signed_packages}
a signed tree refuses an unsigned one before it | ${with_key};${check_repository};refuses;is not signed: a signed repository takes;${trees}/onto-unsigned;${onto_unsigned};${signed_packages}
a changed package of the last tree is refused | ${with_key};${check_repository};changed-base;deb-changed;is not the package that its tree's Packages lists;${trees}/old;${trees}/changed-deb;${repository_onto};${signed_packages}
a changed Packages of the last tree is refused | ${with_key};${check_repository};changed-base;packages-changed;is not the file that its Release lists;${trees}/old;${trees}/changed-packages;${repository_onto};${signed_packages}
a last tree not signed by the key is refused | ${with_key};${check_repository};changed-base;release-changed;is not signed by;${trees}/old;${trees}/changed-release;${repository_onto};${signed_packages}
a last tree dated after this commit is refused | ${check_repository};changed-base;later-date;after this commit;${unsigned};${trees}/later;${repository_onto};${HALLO_PACKAGE_DIRECTORY}
")
