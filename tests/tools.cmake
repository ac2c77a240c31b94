# What the tests run, found first, and how they start the programs under
# test.
set(without_tests ". To build without the tests: -DBUILD_TESTING=OFF (then CMake and a C++ compiler are all it needs)")

if(NOT HALLO_ROW_FORMAT)
  message(FATAL_ERROR "The tests check the program against its target's row in "
    "targets.txt, which has none for the GNU type '${HALLO_GNU_TYPE}'${without_tests}")
endif()

# Every program the tests run, as VAR PROGRAM PACKAGE: configure stops and
# names what is missing, as tests silently left out would be worse. The
# scripts need GNU's coreutils and sed.
set(programs
  BASH bash bash
  CMAKE_NM nm binutils
  CMAKE_OBJDUMP objdump binutils
  READELF readelf binutils
  CXXFILT c++filt binutils
  AWK awk mawk
  GREP grep grep
  SED sed sed
  CMP cmp diffutils
  DIFF diff diffutils
  BASENAME basename coreutils
  CAT cat coreutils
  CP cp coreutils
  DIRNAME dirname coreutils
  ENV_PROGRAM env coreutils
  HEAD head coreutils
  LS ls coreutils
  MKDIR mkdir coreutils
  MKFIFO mkfifo coreutils
  MKTEMP mktemp coreutils
  OD od coreutils
  PASTE paste coreutils
  RM rm coreutils
  SORT sort coreutils
  TAIL tail coreutils
  TIMEOUT timeout coreutils
  TR tr coreutils
  WC wc coreutils)
if(NOT WIN32)
  # The manual pages' lint.
  list(APPEND programs MANDOC mandoc mandoc)
endif()
# The shell scripts' lint.
list(APPEND programs SHELLCHECK shellcheck shellcheck)
if(TARGET hallo-check AND NOT CMAKE_CROSSCOMPILING)
  # The launchers that the checker's own tests check.
  list(APPEND programs SETSID setsid util-linux XARGS xargs findutils PERL perl perl-base MAKE make make)
endif()
# The package tests pack once more, and read what they packed.
option(HALLO_TEST_PACKAGES "Also test the packages (they need what packing needs, and more)" OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # A module's sections, imports and exports, as wabt reads them; what
  # llvm-objdump and llvm-nm read of it, CMake found with clang.
  list(APPEND programs WASM_OBJDUMP wasm-objdump wabt WAT2WASM wat2wasm wabt NODE node nodejs)
  if(HALLO_TEST_PACKAGES)
    # The npm package's tests, and the page's in a browser.
    list(APPEND programs NPX npx npm CHROMIUM chromium chromium)
  endif()
endif()
if(HALLO_TEST_PACKAGES)
  # SHA256SUMS is signed with gpg, each RPM with rpmsign.
  list(APPEND programs ${HALLO_PACK_PROGRAMS} ${HALLO_DEB_PROGRAMS} ${HALLO_RPM_PROGRAMS}
    SHA256SUM sha256sum coreutils GPG gpg gnupg GPG_AGENT gpg-agent gnupg GPGCONF gpgconf gnupg
    GPGV gpgv gpgv)
  if(HALLO_RPM)
    list(APPEND programs RPM rpm rpm RPMKEYS rpmkeys rpm RPMSIGN rpmsign rpm
      RPM2ARCHIVE rpm2archive rpm RPMLINT rpmlint rpmlint UNSHARE unshare util-linux TAR tar tar
      SETSID setsid util-linux)
  endif()
  if(TARGET hallo-check AND NOT CMAKE_CROSSCOMPILING)
    # What readers of the checker's TAP and JUnit XML read them with.
    list(APPEND programs PROVE prove perl XMLLINT xmllint libxml2-utils)
  endif()
  if(WIN32)
    list(APPEND programs OSSLSIGNCODE osslsigncode osslsigncode OPENSSL openssl openssl
      DD dd coreutils)
  endif()
  if(HALLO_DEB)
    list(APPEND programs LINTIAN lintian lintian DPKG dpkg dpkg TAR tar tar)
    if(NOT CMAKE_CROSSCOMPILING)
      # The install test finds the manual page with man.
      list(APPEND programs MAN man man-db)
    endif()
  endif()
endif()
# The source workflow's tests read the source tarball, and build from it.
option(HALLO_TEST_SOURCE "Also test the source release (the source workflow makes it first)" OFF)
if(HALLO_TEST_SOURCE)
  list(APPEND programs TAR tar tar RPM rpm rpm RPMBUILD rpmbuild rpm RPMLINT rpmlint rpmlint
    UNSHARE unshare util-linux FIND find findutils)
endif()
# The image workflow's tests read the container image.
option(HALLO_TEST_IMAGE "Also test the container image (the image workflow makes it first)" OFF)
if(HALLO_TEST_IMAGE)
  list(APPEND programs JQ jq jq TAR tar tar GZIP gzip gzip SHA256SUM sha256sum coreutils DATE date coreutils)
endif()
# The repository workflow's tests make trees of the packages, and read them
# as apt and dnf do.
option(HALLO_TEST_REPOSITORY "Also test the package repository (the package workflows make the packages first)" OFF)
if(HALLO_TEST_REPOSITORY)
  list(APPEND programs APT_FTPARCHIVE apt-ftparchive apt-utils CREATEREPO createrepo_c createrepo-c
    APT_GET apt-get apt DNF dnf dnf GPG gpg gnupg GPGV gpgv gpgv RPMSIGN rpmsign rpm
    DPKG_DEB dpkg-deb dpkg GZIP gzip gzip)
endif()
set(TEST_LAUNCHER "" CACHE STRING
  "Command put in front of the program in the tests (valgrind, say)")
if(TEST_LAUNCHER)
  # Named as its Debian package is, as valgrind is.
  list(GET TEST_LAUNCHER 0 launcher)
  list(APPEND programs LAUNCHER "${launcher}" "${launcher}")
endif()
require_programs("Testing" NOTE "${without_tests}" PROGRAMS ${programs})

# Commands that tests of several files run:
#   fails WHAT COMMAND...       COMMAND, given a fixture with a fault, fails
#                               and says WHAT (fails.sh)
#   check_rpm CHECK RPM ARG...  one property of an RPM package (check-rpm.sh)
#   makes_same A B COMMAND...   COMMAND succeeds, and the files A and B it
#                               leaves are the same bytes
#   release_test(NAME COMMAND...)
#                               a test of what is published, which holds only
#                               what was committed: skipped (77) in a work
#                               tree with changes (when-committed.sh)
#   when_stripped COMMAND...    COMMAND, in a build whose configuration strips
#                               the programs (HALLO_STRIPPED_CONFIGS); skipped
#                               (77) in any other, as a multi-config generator
#                               knows its configuration only when it tests
# table_rows(VAR TABLE): the rows of a case table written as a bracket
# argument, a row a line, as a list of them.
function(table_rows var table)
  string(REGEX REPLACE "\n$" "" table "${table}")
  string(REPLACE "\n" ";" table "${table}")
  set(${var} "${table}" PARENT_SCOPE)
endfunction()
set(fails "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/fails.sh")
set(check_rpm "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-rpm.sh")
set(makes_same "${BASH}" -c [["${@:3}" && cmp "$1" "$2"]] same)
function(release_test name)
  add_test(NAME "${name}"
    COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/when-committed.sh" "${HALLO_SOURCE_STATE}" ${ARGN})
  set_tests_properties("${name}" PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
set(when_stripped "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/when-stripped.sh" "${stripped}" "$<CONFIG>")

# How the tests start a program of this build: after TEST_LAUNCHER, and under
# the cross-compiling emulator (Wine, qemu) when the build is for elsewhere.
set(launch ${TEST_LAUNCHER} ${CMAKE_CROSSCOMPILING_EMULATOR})
# How long a run of the program, or of the WebAssembly runner, may take
# before it counts as a hang. Node may take seconds to start on a machine
# that builds everything side by side, while a run that waits on a pipe
# waits for ever.
set(time_limit 30)

# hallo-check, as the tests run it: each case's verdict in TAP, the limit
# above, and this build's platform, whose report and statuses it expects.
if(WIN32)
  set(platform windows)
elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  set(platform wasi)
else()
  set(platform linux)
endif()
set(hallo_check ${TEST_LAUNCHER} ${HALLO_CHECK} --tap --time-limit ${time_limit} --platform ${platform})

# The programs under test: hallo, and where it is built hallo-static, whose
# tests are named "static ...". The static program needs no loader and no
# library, so qemu runs it with no sysroot (the toolchain's STATIC_EMULATOR).
set(executables hallo)
set(prefix_hallo "")
set(launch_hallo ${launch})
if(TARGET hallo-static)
  list(APPEND executables hallo-static)
  set(prefix_hallo-static "static ")
  set(launch_hallo-static ${TEST_LAUNCHER} ${STATIC_EMULATOR})
endif()
