# Publishing a release: SHA256SUMS and the signatures, with throwaway keys
# and certificates of the tests' own, and a tree with changes refused.
if(NOT HALLO_TEST_PACKAGES)
  return()
endif()

# SHA256SUMS and signatures publish a release, which holds only what was
# committed: in a work tree with changes these tests are skipped (77), and
# a clone with a change shows that they are refused there.
set(check_checksums "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-checksums.sh")
set(packed_files "${CMAKE_CURRENT_BINARY_DIR}/packed-files.cmake")
set(build_files "")
foreach(file IN LISTS HALLO_PACKAGES)
  list(APPEND build_files "${file}" "${PROJECT_BINARY_DIR}")
endforeach()
hallo_release_files("${packed_files}" "" ${build_files})
set(checksums ${HALLO_CHECKSUMS_COMMAND} "${packed_files}")

# Unsigned: exactly this build's packages, in order. A file of another
# version is named and left out; a package that is missing fails.
release_test("SHA256SUMS: write it for the packages" ${checksums} "${packed}")
release_test("SHA256SUMS: a line for each package, in order, unsigned"
  ${check_checksums} lists-exactly "${packed}" ${HALLO_PACKAGES})
set(stale "${CMAKE_CURRENT_BINARY_DIR}/stale")
release_test("SHA256SUMS: another version's package is named and left out"
  ${check_checksums} leaves-out-others "${packed}" "${stale}" ${checksums} "${stale}")
set(incomplete "${CMAKE_CURRENT_BINARY_DIR}/incomplete")
list(GET HALLO_PACKAGES 0 first_package)
release_test("SHA256SUMS: a missing package fails, named"
  ${check_checksums} fails-without "${first_package}" "${packed}" "${incomplete}"
    ${checksums} "${incomplete}")
set_tests_properties("SHA256SUMS: write it for the packages" PROPERTIES
  FIXTURES_REQUIRED packed FIXTURES_SETUP summed)
set_tests_properties("SHA256SUMS: a line for each package, in order, unsigned" PROPERTIES
  FIXTURES_REQUIRED summed)
set_tests_properties("SHA256SUMS: another version's package is named and left out"
  "SHA256SUMS: a missing package fails, named" PROPERTIES FIXTURES_REQUIRED packed)

# Signed, with throwaway keys made in a GnuPG home of the tests' own (a
# short folder under /tmp, as gpg-agent's socket lives there, whatever the
# length of this build's path): packed again with the release key into
# another folder, and SHA256SUMS signed there. What the release key signed
# verifies with it alone, and with nothing else.
set(gnupg "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/gnupg.sh" "${CMAKE_CURRENT_BINARY_DIR}/gnupg-home")
set(key hallo-tests@example.invalid)
set(signed "${CMAKE_CURRENT_BINARY_DIR}/signed")
set(with_key ${gnupg} run env HALLO_SIGNING_KEY=${key})
add_test(NAME "signing: make throwaway keys"
  COMMAND ${gnupg} make-keys "${key}" hallo-other@example.invalid hallo-expired@example.invalid)
release_test("signing: pack with the key"
  ${with_key} ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-signed" "${signed}")
release_test("signing: write SHA256SUMS, its signature and the public key"
  ${with_key} ${checksums} "${signed}")
release_test("signing: SHA256SUMS.asc verifies with the public key alone"
  ${check_checksums} signature-verifies "${signed}")
release_test("signing: one byte changed in SHA256SUMS fails it"
  ${check_checksums} changed-byte-fails "${signed}")
release_test("signing: a signature by another key fails it"
  ${gnupg} run ${check_checksums} other-key-fails "${signed}")
set(signed_tests
  "signing: SHA256SUMS.asc verifies with the public key alone"
  "signing: one byte changed in SHA256SUMS fails it"
  "signing: a signature by another key fails it")
if(HALLO_RPM)
  release_test("signing: rpm -K verifies the RPM, signed in its signature header alone"
    ${check_rpm} signature
      "${signed}/${HALLO_RPM_FILE}" "${packed}/${HALLO_RPM_FILE}"
      "${signed}/${PROJECT_NAME}-release-key.asc")
  list(APPEND signed_tests "signing: rpm -K verifies the RPM, signed in its signature header alone")
  release_test("signing: an unsigned RPM fails a signed SHA256SUMS"
    ${with_key} ${check_checksums} fails-unsigned "${HALLO_RPM_FILE}" "${packed}"
      "${CMAKE_CURRENT_BINARY_DIR}/unsigned" ${checksums} "${CMAKE_CURRENT_BINARY_DIR}/unsigned")
  set_tests_properties("signing: an unsigned RPM fails a signed SHA256SUMS" PROPERTIES
    FIXTURES_REQUIRED "signing-keys;packed")
  # A key that cannot sign (one that has expired) leaves no RPM at all
  # under its release name, not even the one packed before.
  set(failed "${CMAKE_CURRENT_BINARY_DIR}/failed")
  release_test("signing: a signing that fails leaves no unsigned RPM"
    ${gnupg} run env HALLO_SIGNING_KEY=hallo-expired@example.invalid
      ${check_checksums} signing-fails "${HALLO_RPM_FILE}" "${HALLO_RPM_FILE} is not signed"
        "${packed}" "${failed}"
      ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-failed" "${failed}")
  set_tests_properties("signing: a signing that fails leaves no unsigned RPM" PROPERTIES
    FIXTURES_REQUIRED "signing-keys;packed")
  # Nor does a signing interrupted as it signs, and its scratch folder, with
  # the copy of the key, goes too. Each case: what is interrupted, the
  # option that gpg is called with then, what must not be left in the
  # folders the command writes, those folders, and the command.
  set(interrupted "${CMAKE_CURRENT_BINARY_DIR}/interrupted")
  set(interrupt_rpm "rpmsign signs" -sbo "*.rpm" "${interrupted}-pack" "${interrupted}-packages"
    -- ${HALLO_PACK_COMMAND} "${interrupted}-pack" "${interrupted}-packages")
  set(interrupt_source "the source tarball is signed" --detach-sign "*" "${interrupted}-source"
    -- ${HALLO_SCRATCH_COMMAND} "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
      "-DDIRECTORY=${interrupted}-source" ${HALLO_SOURCE_ARGUMENTS}
      -P "${PROJECT_SOURCE_DIR}/cmake/scripts/source.cmake")
  set(interrupt_cases rpm)
  if(GIT)
    list(APPEND interrupt_cases source)
  endif()
  foreach(case IN LISTS interrupt_cases)
    list(POP_FRONT interrupt_${case} what)
    release_test("signing: interrupted as ${what}, nothing is left"
      ${gnupg} run env HALLO_SIGNING_KEY=${key}
        "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/interrupted.sh" "${GPG}" ${interrupt_${case}})
    set_tests_properties("signing: interrupted as ${what}, nothing is left" PROPERTIES
      FIXTURES_REQUIRED "signing-keys;packed")
  endforeach()
endif()
add_test(NAME "signing: remove the keys" COMMAND ${gnupg} remove)
set_tests_properties("signing: make throwaway keys" PROPERTIES FIXTURES_SETUP signing-keys)
set_tests_properties("signing: remove the keys" PROPERTIES FIXTURES_CLEANUP signing-keys)
set_tests_properties("signing: pack with the key" PROPERTIES
  FIXTURES_REQUIRED signing-keys FIXTURES_SETUP signed-packages)
set_tests_properties("signing: write SHA256SUMS, its signature and the public key" PROPERTIES
  FIXTURES_REQUIRED "signing-keys;signed-packages" FIXTURES_SETUP signed)
set_tests_properties(${signed_tests} PROPERTIES FIXTURES_REQUIRED "signing-keys;signed;packed")

# Windows: hallo.exe signed with Authenticode by a throwaway certificate,
# made in the build folder, given as PEM files, and as PKCS#12, which signs
# the same bytes. The zip is the same bytes when packed again.
if(WIN32)
  set(check_authenticode "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-authenticode.sh")
  set(certs "${CMAKE_CURRENT_BINARY_DIR}/authenticode-certs")
  set(authenticode "${CMAKE_CURRENT_BINARY_DIR}/authenticode")
  set(signed_zip "${authenticode}/${HALLO_ARCHIVE}")
  add_test(NAME "authenticode: make throwaway certificates"
    COMMAND ${check_authenticode} make-certs "${certs}")
  set(with_cert env "HALLO_AUTHENTICODE_CERT=${certs}/cert.pem" "HALLO_AUTHENTICODE_KEY=${certs}/key.pem")
  release_test("authenticode: pack with the certificate"
    ${with_cert} ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-authenticode" "${authenticode}")
  release_test("authenticode: hallo.exe verifies with the certificate alone"
    ${check_authenticode} verifies "${CMAKE_COMMAND}" "${signed_zip}" "${certs}/cert.pem")
  release_test("authenticode: one changed byte fails it"
    ${check_authenticode} changed-byte-fails "${CMAKE_COMMAND}" "${signed_zip}" "${certs}/cert.pem")
  release_test("authenticode: another certificate fails it"
    ${check_authenticode} other-cert-fails "${CMAKE_COMMAND}" "${signed_zip}" "${certs}/other-cert.pem")
  release_test("authenticode: without its signature, the unsigned hallo.exe"
    ${check_authenticode} unsigned-again "${CMAKE_COMMAND}" "${signed_zip}" "${archive}")
  release_test("authenticode: the signed ${program} passes every case"
    ${check_archive} runs "${signed_zip}" "${CMAKE_COMMAND}" ${hallo_check} -- ${launch} "@/${program}")
  set(again "${CMAKE_CURRENT_BINARY_DIR}/authenticode-again")
  release_test("authenticode: packed again from PKCS#12, the same zip"
    ${makes_same} "${signed_zip}" "${again}/${HALLO_ARCHIVE}"
      env "HALLO_AUTHENTICODE_CERT=${certs}/cert.p12"
      ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-authenticode-again" "${again}")
  set(failed "${CMAKE_CURRENT_BINARY_DIR}/authenticode-failed")
  release_test("authenticode: a certificate that cannot sign leaves no zip"
    ${check_checksums} signing-fails "${HALLO_ARCHIVE}" "hallo.exe could not be signed"
      "${packed}" "${failed}"
      env "HALLO_AUTHENTICODE_CERT=${certs}/cert.pem" "HALLO_AUTHENTICODE_KEY=${certs}/other-key.pem"
      ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-authenticode-failed" "${failed}")
  # A certificate that a CA issued, with its intermediate: it signs, and the
  # signature verifies against the root CA alone; the same from PKCS#12. Not
  # told the root CA, it leaves no zip, and says what to set.
  set(issued "${CMAKE_CURRENT_BINARY_DIR}/authenticode-issued")
  set(with_ca "HALLO_AUTHENTICODE_CA=${certs}/root-cert.pem")
  release_test("authenticode: a CA-issued certificate with its chain signs"
    env "HALLO_AUTHENTICODE_CERT=${certs}/issued-cert.pem" "HALLO_AUTHENTICODE_KEY=${certs}/issued-key.pem"
      "HALLO_AUTHENTICODE_CHAIN=${certs}/issued-chain.pem" "${with_ca}"
      ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-authenticode-issued" "${issued}")
  release_test("authenticode: the CA-issued signature verifies against the root CA"
    ${check_authenticode} verifies "${CMAKE_COMMAND}" "${issued}/${HALLO_ARCHIVE}" "${certs}/root-cert.pem")
  release_test("authenticode: the CA-issued one from PKCS#12 with its chain, the same zip"
    ${makes_same} "${issued}/${HALLO_ARCHIVE}" "${issued}-p12/${HALLO_ARCHIVE}"
      env "HALLO_AUTHENTICODE_CERT=${certs}/issued.p12" "${with_ca}"
      ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-authenticode-issued-p12" "${issued}-p12")
  release_test("authenticode: a CA-issued certificate, its CA not named, leaves no zip"
    ${check_checksums} signing-fails "${HALLO_ARCHIVE}" "HALLO_AUTHENTICODE_CA"
      "${packed}" "${issued}-no-ca"
      env "HALLO_AUTHENTICODE_CERT=${certs}/issued.p12"
      ${HALLO_PACK_COMMAND} "${CMAKE_CURRENT_BINARY_DIR}/pack-authenticode-no-ca" "${issued}-no-ca")
  set_tests_properties("authenticode: a CA-issued certificate with its chain signs" PROPERTIES
    FIXTURES_REQUIRED "authenticode-certs;packed" FIXTURES_SETUP authenticode-issued)
  set_tests_properties("authenticode: the CA-issued signature verifies against the root CA"
    "authenticode: the CA-issued one from PKCS#12 with its chain, the same zip" PROPERTIES
    FIXTURES_REQUIRED "authenticode-certs;authenticode-issued;packed")
  set_tests_properties("authenticode: a CA-issued certificate, its CA not named, leaves no zip"
    PROPERTIES FIXTURES_REQUIRED "authenticode-certs;packed")
  set_tests_properties("authenticode: make throwaway certificates" PROPERTIES
    FIXTURES_SETUP authenticode-certs)
  set_tests_properties("authenticode: pack with the certificate" PROPERTIES
    FIXTURES_REQUIRED authenticode-certs FIXTURES_SETUP authenticode-signed)
  set_tests_properties(
    "authenticode: hallo.exe verifies with the certificate alone"
    "authenticode: one changed byte fails it"
    "authenticode: another certificate fails it"
    "authenticode: without its signature, the unsigned hallo.exe"
    "authenticode: the signed ${program} passes every case"
    "authenticode: packed again from PKCS#12, the same zip"
    "authenticode: a certificate that cannot sign leaves no zip"
    PROPERTIES FIXTURES_REQUIRED "authenticode-certs;authenticode-signed;packed")
endif()

# A clone of this checkout's commit with one file changed: the source
# tarball, SHA256SUMS and signing each refuse it, naming the file.
if(GIT)
  set(changed "${CMAKE_CURRENT_BINARY_DIR}/changed")
  set(changed_state "${CMAKE_CURRENT_BINARY_DIR}/changed-state")
  # The commit's files, in a repository of their own, as git would not clone
  # a checkout that another user owns, whatever it is told.
  add_test(NAME "release: a copy of the commit with a change"
    COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/changed-copy.sh" "${GIT}" "${changed}"
      "${PROJECT_SOURCE_DIR}" "${CMAKE_COMMAND}" "${changed_state}" "${PROJECT_SOURCE_DIR}/cmake/source-state.cmake")
  set(refuses ${check_checksums} refuses-changes main.cpp)
  set(source_changed "${CMAKE_COMMAND}" "-DSOURCE_DIR=${changed}" "-DGIT=${GIT}"
    "-DDIRECTORY=${CMAKE_CURRENT_BINARY_DIR}/changed-source" ${HALLO_SOURCE_ARGUMENTS}
    -P "${PROJECT_SOURCE_DIR}/cmake/scripts/source.cmake")
  add_test(NAME "release: the source tarball refuses a work tree with changes"
    COMMAND ${refuses} ${source_changed})
  # The same commands, given the clone's tree: a -D given later, before
  # the command's -P, has the last word.
  function(given_changed var command)
    list(FIND command -P at)
    list(INSERT command ${at} ${ARGN})
    set(${var} "${command}" PARENT_SCOPE)
  endfunction()
  given_changed(checksums_changed "${checksums}" "-DSOURCE_DIR=${changed}")
  add_test(NAME "release: SHA256SUMS refuses a work tree with changes"
    COMMAND ${refuses} ${checksums_changed} "${CMAKE_CURRENT_BINARY_DIR}/changed-sums")
  given_changed(repository_changed "${HALLO_REPOSITORY_COMMAND}" "-DSOURCE_DIR=${changed}")
  add_test(NAME "release: the package repository refuses a work tree with changes"
    COMMAND ${refuses} ${repository_changed} "${HALLO_REPOSITORY_FILES}" "${HALLO_PACKAGE_DIRECTORY}"
      "${CMAKE_CURRENT_BINARY_DIR}/changed-repository")
  given_changed(pack_changed "${HALLO_PACK_COMMAND}" "-DSOURCE_DIR=${changed}"
    "-DSTATE=${changed_state}")
  add_test(NAME "release: signing refuses a build of a work tree with changes"
    COMMAND ${gnupg} run env HALLO_SIGNING_KEY=${key} ${refuses}
      ${pack_changed} "${CMAKE_CURRENT_BINARY_DIR}/pack-changed" "${CMAKE_CURRENT_BINARY_DIR}/changed-packages")

  # The same copy where git is not installed: it builds, but what needs its
  # commit stops and names git's package. Each test has a PATH of its own.
  set(names_git ${fails} "apt-get install git" "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/without-git.sh")
  set(no_git "${CMAKE_CURRENT_BINARY_DIR}/without-git")
  given_changed(source_without_git "${source_changed}" -DGIT=GIT-NOTFOUND)
  add_test(NAME "release: without git, the source tarball names git's package"
    COMMAND ${names_git} "${no_git}/source" ${source_without_git})
  given_changed(checksums_without_git "${checksums_changed}" -DGIT=GIT-NOTFOUND)
  add_test(NAME "release: without git, SHA256SUMS names git's package"
    COMMAND ${names_git} "${no_git}/sums" ${checksums_without_git} "${no_git}/sums-out")
  set(state_without_git "${no_git}/state")
  given_changed(pack_without_git "${HALLO_PACK_COMMAND}" "-DSOURCE_DIR=${changed}"
    -DGIT=GIT-NOTFOUND "-DSTATE=${state_without_git}")
  add_test(NAME "release: without git, signing names git's package"
    COMMAND ${gnupg} run env HALLO_SIGNING_KEY=${key} ${names_git} "${no_git}/signing"
      "${BASH}" -c [["$1" -DSOURCE_DIR="$2" -DGIT=GIT-NOTFOUND -DOUTPUT="$3" -P "$4" && shift 4 && exec "$@"]]
        record "${CMAKE_COMMAND}" "${changed}" "${state_without_git}" "${PROJECT_SOURCE_DIR}/cmake/source-state.cmake"
        ${pack_without_git} "${no_git}/pack" "${no_git}/packages")

  set_tests_properties("release: a copy of the commit with a change" PROPERTIES FIXTURES_SETUP changed)
  set_tests_properties("release: the source tarball refuses a work tree with changes"
    "release: SHA256SUMS refuses a work tree with changes"
    "release: the package repository refuses a work tree with changes"
    "release: without git, the source tarball names git's package"
    "release: without git, SHA256SUMS names git's package" PROPERTIES FIXTURES_REQUIRED changed)
  set_tests_properties("release: signing refuses a build of a work tree with changes"
    "release: without git, signing names git's package" PROPERTIES
    FIXTURES_REQUIRED "changed;signing-keys")
endif()
