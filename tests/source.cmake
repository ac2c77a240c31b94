# The source release: the tarball, its recipe and its source RPM, and what
# rpmbuild makes of them, from source, with the tests run inside: the binary
# RPM installs, runs and goes again.
if(NOT HALLO_TEST_SOURCE)
  return()
endif()

set(tarball "${HALLO_PACKAGE_DIRECTORY}/${HALLO_SOURCE_TARBALL}")
set(srpm "${HALLO_PACKAGE_DIRECTORY}/${HALLO_SOURCE_RPM}")
set(check_source "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-source.sh")
release_file(rpm_name rpm "${PROJECT_VERSION}" "${HALLO_ROW_RPM}")
add_test(NAME "source: one folder, every entry root's, the recipe and the commit"
  COMMAND ${check_source} contents "${tarball}" "${HALLO_SOURCE_STATE}")
add_test(NAME "source: rpmlint has nothing to say of the recipe"
  COMMAND ${check_source} lint-recipe "${tarball}" "${CMAKE_CURRENT_SOURCE_DIR}/rpmlint.toml")
add_test(NAME "source: rpmlint has nothing to say of the source RPM"
  COMMAND ${check_rpm} lint "${srpm}" "${CMAKE_CURRENT_SOURCE_DIR}/rpmlint.toml")
# Nothing of the builder's git configuration changes the tarball: not its
# own attributes file (which would leave a file out, or change its line
# endings), nor its umask or compressor. The same tarball, made again.
set(gitconfig "${CMAKE_CURRENT_BINARY_DIR}/builder-git")
file(WRITE "${gitconfig}/attributes" "RELEASING.md export-ignore\n*.md text eol=crlf\n")
file(WRITE "${gitconfig}/config"
  "[core]\n\tattributesFile = ${gitconfig}/attributes\n\tautocrlf = true\n"
  "[tar]\n\tumask = 0\n[tar \"tar.gz\"]\n\tcommand = gzip -1\n")
add_test(NAME "source: the builder's git configuration changes nothing"
  COMMAND ${makes_same} "${tarball}"
    "${CMAKE_CURRENT_BINARY_DIR}/builder-source/${HALLO_SOURCE_TARBALL}"
    env -u HALLO_SIGNING_KEY "GIT_CONFIG_GLOBAL=${gitconfig}/config" "HOME=${gitconfig}"
    "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "-DDIRECTORY=${CMAKE_CURRENT_BINARY_DIR}/builder-source" ${HALLO_SOURCE_ARGUMENTS}
    -P "${PROJECT_SOURCE_DIR}/cmake/scripts/source.cmake")

# rpmbuild -ta of the tarball, and --rebuild of the source RPM.
foreach(way IN ITEMS ta rebuild)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/rpmbuild-${way}")
  if(way STREQUAL ta)
    set(name "rpmbuild -ta")
    set(command build-ta "${tarball}" "${out}")
    set(what "the tarball")
  else()
    set(name "rpmbuild --rebuild")
    set(command rebuild "${tarball}" "${srpm}" "${out}")
    set(what "the source RPM")
  endif()
  add_test(NAME "source: ${name} builds, tests and packs ${what}" COMMAND ${check_source} ${command})
  add_test(NAME "source: what ${name} made installs, runs and goes"
    COMMAND ${check_rpm} installs-and-removes "${out}/${rpm_name}")
  set_tests_properties("source: ${name} builds, tests and packs ${what}" PROPERTIES
    FIXTURES_SETUP "rpmbuild-${way}")
  set_tests_properties("source: what ${name} made installs, runs and goes" PROPERTIES
    FIXTURES_REQUIRED "rpmbuild-${way}")
endforeach()
