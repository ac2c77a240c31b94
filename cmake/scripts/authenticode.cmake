# cpack runs this for Windows once it has installed the files to pack, after
# cmake/scripts/pack-reproducibly.cmake has fixed the date: with HALLO_AUTHENTICODE_CERT
# in the environment, it signs the program with Authenticode, as Windows users
# check an executable, with osslsigncode. The certificate is a PEM file with
# its key in HALLO_AUTHENTICODE_KEY, or a PKCS#12 file (.p12, .pfx) that holds
# both; HALLO_AUTHENTICODE_PASSWORD_FILE names a file with the password of
# either, if it has one. Nothing of them is ever in the repository.
#
# The signing time is the packages' date, so that the signed program, and the
# zip, are the same bytes on every run (the signature itself is deterministic).
# The signature is then checked against that certificate alone; a program
# that is not so signed stops the packing, so that no zip is made.
if(NOT DEFINED ENV{HALLO_AUTHENTICODE_CERT})
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")
require_programs("Signing the Windows program" PROGRAMS
  OSSLSIGNCODE osslsigncode osslsigncode OPENSSL openssl openssl)

set(cert "$ENV{HALLO_AUTHENTICODE_CERT}")
# A PKCS#12 file's password, for osslsigncode and for openssl; none by default.
set(password "")
set(passin -passin pass:)
if(DEFINED ENV{HALLO_AUTHENTICODE_PASSWORD_FILE})
  set(password -readpass "$ENV{HALLO_AUTHENTICODE_PASSWORD_FILE}")
  set(passin -passin "file:$ENV{HALLO_AUTHENTICODE_PASSWORD_FILE}")
endif()
set(work "${CPACK_TOPLEVEL_DIRECTORY}/authenticode")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
if(cert MATCHES "[.](p12|pfx)$")
  set(signer -pkcs12 "${cert}" ${password})
  execute_process(
    COMMAND "${OPENSSL}" pkcs12 -in "${cert}" -nokeys -clcerts ${passin} -out "${work}/cert.pem"
    COMMAND_ERROR_IS_FATAL ANY)
else()
  if(NOT DEFINED ENV{HALLO_AUTHENTICODE_KEY})
    message(FATAL_ERROR "HALLO_AUTHENTICODE_CERT names a PEM certificate: name its key in "
      "HALLO_AUTHENTICODE_KEY")
  endif()
  set(signer -certs "${cert}" -key "$ENV{HALLO_AUTHENTICODE_KEY}" ${password})
  file(COPY_FILE "${cert}" "${work}/cert.pem")
endif()
# The certificate's own SHA-256 fingerprint, which the signature must have.
execute_process(
  COMMAND "${OPENSSL}" x509 -in "${work}/cert.pem" -noout -fingerprint -sha256
  OUTPUT_VARIABLE fingerprint
  COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^.*=|:|\n" "" fingerprint "${fingerprint}")

file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe")
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME)
  set(signed "${work}/${name}")
  execute_process(
    COMMAND "${OSSLSIGNCODE}" sign ${signer} -h sha256 -n "${CPACK_PACKAGE_NAME}"
      -time "$ENV{SOURCE_DATE_EPOCH}" -in "${program}" -out "${signed}"
    OUTPUT_QUIET
    ERROR_VARIABLE error
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} could not be signed with ${cert}: ${error}")
  endif()
  execute_process(
    COMMAND "${OSSLSIGNCODE}" verify -CAfile "${work}/cert.pem"
      -require-leaf-hash "sha256:${fingerprint}" -in "${signed}"
    OUTPUT_VARIABLE said
    ERROR_VARIABLE said
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} does not verify with ${cert} alone: ${said}")
  endif()
  # osslsigncode writes 644; the program is 755, as installed.
  file(COPY_FILE "${signed}" "${program}")
  file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
file(REMOVE_RECURSE "${work}")
