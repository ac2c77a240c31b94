# The package repository, made from the release's packages in the package
# folder (the package workflows make them first) into folders of the tests'
# own, and read as apt and dnf read it, with throwaway keys. A repository
# holds only what was committed: in a work tree with changes these tests are
# skipped (77).
if(NOT HALLO_TEST_REPOSITORY)
  return()
endif()

set(check_repository "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-repository.sh")
set(trees "${CMAKE_CURRENT_BINARY_DIR}/repository")
set(gnupg "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/gnupg.sh" "${CMAKE_CURRENT_BINARY_DIR}/repository-gnupg-home")
set(key hallo-tests@example.invalid)
# repository_from(VAR BASE [FILES]): the command that makes a tree with BASE
# as the last release's (none, if empty), of this release's packages or
# those FILES lists; it takes the package folder and the tree's folder.
function(repository_from var base)
  set(files "${HALLO_REPOSITORY_FILES}")
  if(ARGN)
    set(files "${ARGN}")
  endif()
  set(${var} env "HALLO_REPOSITORY_BASE=${base}" ${HALLO_REPOSITORY_COMMAND} "${files}"
    PARENT_SCOPE)
endfunction()
repository_from(repository "")
set(with_key ${gnupg} run env HALLO_SIGNING_KEY=${key})
function(repository_test name)
  release_test("repository: ${name}" ${ARGN})
endfunction()
# repository_tests(FIXTURES TABLE): a test for each row "NAME  |  WORDS",
# each needing FIXTURES. The words are a command line, quoted as the shell
# quotes; a word @NAME stands for the list in at_NAME, every word of it, and
# @NAME/PATH for the path PATH in the folder at_NAME.
function(repository_tests fixtures table)
  table_rows(rows "${table}")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^(.+[^ ])  +[|]  +(.+)$" row "${row}")
    set(name "${CMAKE_MATCH_1}")
    separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_2}")
    set(command "")
    foreach(word IN LISTS words)
      if(word MATCHES "^@([a-z_]+)(/.+)$")
        list(APPEND command "${at_${CMAKE_MATCH_1}}${CMAKE_MATCH_2}")
      elseif(word MATCHES "^@([a-z_]+)$")
        list(APPEND command ${at_${CMAKE_MATCH_1}})
      else()
        list(APPEND command "${word}")
      endif()
    endforeach()
    repository_test("${name}" ${command})
    set_tests_properties("repository: ${name}" PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endforeach()
endfunction()

# The release's .deb and .rpm files, their Debian and RPM architectures,
# and the native .deb.
include("${HALLO_REPOSITORY_FILES}")
set(all_names "")
set(debian_architectures "")
set(rpm_architectures "")
while(release_files)
  list(POP_FRONT release_files name build)
  list(APPEND all_names "${name}")
  if(name MATCHES "_([^_]+)[.]deb$")
    list(APPEND debian_architectures "${CMAKE_MATCH_1}")
  elseif(name MATCHES "[.]([^.]+)[.]rpm$")
    list(APPEND rpm_architectures "${CMAKE_MATCH_1}")
  endif()
endwhile()
set(native_deb "${all_names}")
list(FILTER native_deb INCLUDE REGEX "_amd64[.]deb$")

# The release key and another, and copies of the packages with their RPMs
# signed by it, as a signed release's are.
set(signed_packages "${trees}/signed-packages")
add_test(NAME "repository: make throwaway keys"
  COMMAND ${gnupg} make-keys "${key}" hallo-other@example.invalid hallo-expired@example.invalid)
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
set(at_check ${check_repository})
set(at_gnupg ${gnupg} run)
set(at_with_key ${with_key})
set(at_repository ${repository})
set(at_signed "${trees}/signed")
set(at_unsigned "${trees}/unsigned")
set(at_version "${PROJECT_VERSION}")
set(at_debs ${debian_architectures})
set(at_rpms ${rpm_architectures})
set(at_packages "${HALLO_PACKAGE_DIRECTORY}")
set(at_signed_packages "${signed_packages}")
repository_tests("repository-keys;repository-signed" [[
made again, the same bytes but the signatures, each good  |  @gnupg @check same-bytes @signed env HALLO_SIGNING_KEY=hallo-tests@example.invalid @repository @signed_packages
apt reads it, every architecture                           |  @check apt-reads @signed @version @debs
dnf reads it, every architecture                           |  @check dnf-reads @signed @version @rpms
apt refuses a Packages changed by one byte                 |  @check apt-refuses packages-changed @signed
apt refuses a Release signed by another key                |  @gnupg @check apt-refuses other-key @signed
apt refuses it unsigned                                    |  @check apt-refuses unsigned @signed
dnf refuses a repomd.xml changed by one byte               |  @check dnf-refuses repomd-changed @signed
dnf refuses a repomd.xml signed by another key             |  @gnupg @check dnf-refuses other-key @signed
dnf refuses it unsigned                                    |  @check dnf-refuses unsigned @signed
]])
repository_tests("repository-unsigned" [[
made again unsigned, the same bytes                        |  @check same-bytes @unsigned @repository @packages
unsigned, apt reads it only when told to trust it          |  @check apt-reads-trusted @unsigned @version @debs
unsigned, dnf reads it only with its checks off            |  @check dnf-reads-unchecked @unsigned @version @rpms
]])

# Several versions: a tree of an older version (this release's native .deb
# as the package of 0.9.0, from a build of this commit, as that release
# would have made it), then this release added to it. The previous tree
# and its packages are checked before anything is taken from them.
set(old_packages "${trees}/old-packages")
string(REPLACE "_${PROJECT_VERSION}_" "_0.9.0_" old_deb "${native_deb}")
hallo_release_files("${CMAKE_CURRENT_BINARY_DIR}/old-files.cmake" "" "${old_deb}" "${PROJECT_BINARY_DIR}")
repository_from(old_repository "" "${CMAKE_CURRENT_BINARY_DIR}/old-files.cmake")
repository_test("an older version's tree, signed"
  ${with_key} ${check_repository} old-version "${HALLO_PACKAGE_DIRECTORY}/${native_deb}" 0.9.0
    "${old_packages}" "${trees}/old" ${old_repository})
set_tests_properties("repository: an older version's tree, signed" PROPERTIES
  FIXTURES_REQUIRED repository-keys FIXTURES_SETUP repository-old)
repository_from(at_onto_old "${trees}/old")
repository_from(at_onto_unsigned "${trees}/unsigned")
# What changed-base runs, with a base of its own.
set(at_onto ${HALLO_REPOSITORY_COMMAND} "${HALLO_REPOSITORY_FILES}")
set(at_trees "${trees}")
set(at_old "${trees}/old")
set(at_versions "0.9.0 ${PROJECT_VERSION}")
set(at_base_not_there "HALLO_REPOSITORY_BASE=${trees}/not-there")
repository_tests("repository-keys;repository-signed-packages;repository-old;repository-unsigned" [[
the last release's tree kept, this one added                |  @with_key @check keeps-versions @trees/both @versions @onto_old @signed_packages
a version published again with other bytes is refused      |  @check refuses "with other bytes" @trees/again @onto_unsigned @signed_packages
a signed tree refuses an unsigned one before it            |  @with_key @check refuses "is not signed: a signed repository takes" @trees/onto-unsigned @onto_unsigned @signed_packages
a changed package of the last tree is refused              |  @with_key @check changed-base deb-changed "is not the package that its tree's Packages lists" @old @trees/changed-deb @onto @signed_packages
a changed Packages of the last tree is refused             |  @with_key @check changed-base packages-changed "is not the file that its Release lists" @old @trees/changed-packages @onto @signed_packages
a last tree not signed by the key is refused               |  @with_key @check changed-base release-changed "is not signed by" @old @trees/changed-release @onto @signed_packages
a last tree that is not there is refused                   |  @check refuses "which holds no repository" @trees/from-nothing env @base_not_there @onto @packages
a last tree dated after this commit is refused             |  @check changed-base later-date "after this commit" @unsigned @trees/later @onto @packages
]])
