# The release packages, packed once more into a folder of the tests' own: the
# archive's entries, and that its program runs; the Debian package's files,
# fields and lint, and that it installs, runs and goes again, in a scratch
# root of its own.
if(NOT HALLO_TEST_PACKAGES)
  return()
endif()

set(packed "${CMAKE_CURRENT_BINARY_DIR}/packed")
add_test(NAME "packages: pack into a scratch folder"
  COMMAND ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-packed" "${packed}")
set_tests_properties("packages: pack into a scratch folder" PROPERTIES FIXTURES_SETUP packed)
set(package_tests "")

# The archive's entries, as expected/KIND-contents.txt has them, and that
# its program writes the report: of the kind that the machine packs
# (archive_kind), and for WebAssembly a tar.gz that also holds the runner
# and the page.
archive_kind(kind "${HALLO_GNU_TYPE}")
set(contents "${kind}")
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  set(contents wasi)
endif()
set(archive "${packed}/${HALLO_ARCHIVE}")
set(check_archive "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-archive.sh")
add_test(NAME "${kind}: contents"
  COMMAND ${check_archive} contents "${archive}" "${CMAKE_COMMAND}"
    "${CMAKE_CURRENT_SOURCE_DIR}/expected/${contents}-contents.txt")
# The program unpacked passes every case: on Linux, of the archive's own
# checker, which finds the archive's table beside it.
set(program "bin/hallo${CMAKE_EXECUTABLE_SUFFIX}")
set(archive_check ${hallo_check})
if(TARGET hallo-check)
  set(archive_check ${TEST_LAUNCHER} ${CMAKE_CROSSCOMPILING_EMULATOR} @/bin/hallo-check --tap
    --time-limit ${time_limit})
endif()
add_test(NAME "${kind}: ${program} passes every case"
  COMMAND ${check_archive} runs "${archive}" "${CMAKE_COMMAND}" ${archive_check} -- ${launch} "@/${program}")
list(APPEND package_tests "${kind}: contents" "${kind}: ${program} passes every case")
# The archive's own runner starts the module beside it.
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  add_test(NAME "${kind}: bin/hallo-wasi.cjs passes every case"
    COMMAND ${check_archive} runs "${archive}" "${CMAKE_COMMAND}" ${hallo_check} -- "${NODE}" @/bin/hallo-wasi.cjs)
  list(APPEND package_tests "${kind}: bin/hallo-wasi.cjs passes every case")
endif()

if(HALLO_DEB)
  set(deb_checks lintian contents fields depends same-program manual)
  set(deb_args_depends "${HALLO_ROW_LIBC}" "${HALLO_ROW_GLIBC}")
  if(NOT CMAKE_CROSSCOMPILING)
    list(APPEND deb_checks installs-and-removes)
  endif()
  foreach(check IN LISTS deb_checks)
    add_test(NAME "deb: ${check}"
      COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-deb.sh" ${check}
        "${packed}/${HALLO_DEB_FILE}"
        "${archive}" "${PROJECT_VERSION}" "${HALLO_ROW_DEBIAN}" "${CMAKE_OBJDUMP}" ${deb_args_${check}})
    list(APPEND package_tests "deb: ${check}")
  endforeach()
endif()
if(HALLO_RPM)
  set(rpm "${packed}/${HALLO_RPM_FILE}")
  macro(rpm_check check)
    add_test(NAME "rpm: ${check}"
      COMMAND ${check_rpm} ${check} "${rpm}" ${ARGN})
    list(APPEND package_tests "rpm: ${check}")
  endmacro()
  rpm_check(lint "${CMAKE_CURRENT_SOURCE_DIR}/rpmlint.toml")
  rpm_check(contents "${CMAKE_CURRENT_SOURCE_DIR}/expected/rpm-contents.txt")
  rpm_check(fields "${PROJECT_VERSION}" "${HALLO_ROW_RPM}")
  rpm_check(requires "${CMAKE_OBJDUMP}")
  rpm_check(same-program "${archive}")
  rpm_check(installs-and-removes ${CMAKE_CROSSCOMPILING_EMULATOR})
  # Configured as this build is, but without the RPM (as a builder without
  # rpmbuild does), a build of its own packs the rest and no RPM.
  if(NOT CMAKE_CROSSCOMPILING)
    set(name "rpm: configured off, the rest is packed, the same bytes")
    add_test(NAME "${name}"
      COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/without-rpm.sh"
        "${CMAKE_CURRENT_BINARY_DIR}/without-rpm" "${packed}" "$<CONFIG>"
        "${CMAKE_COMMAND}" -S "${PROJECT_SOURCE_DIR}" -G "${CMAKE_GENERATOR}"
        "-DCMAKE_BUILD_TYPE=$<CONFIG>" "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
        "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
        "-DHALLO_SYSROOT=${HALLO_SYSROOT}" "-DHALLO_STATIC=${HALLO_STATIC}"
        -DBUILD_TESTING=OFF -DHALLO_RPM=OFF)
    list(APPEND package_tests "${name}")
  endif()
endif()
set_tests_properties(${package_tests} PROPERTIES FIXTURES_REQUIRED packed)
