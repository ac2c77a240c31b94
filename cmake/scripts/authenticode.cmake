# cpack runs this for Windows once it has installed the files to pack, after
# cmake/scripts/pack-reproducibly.cmake has fixed the date: with HALLO_AUTHENTICODE_CERT
# in the environment, it signs the program with Authenticode, as Windows users
# check an executable, with osslsigncode. Nothing of what it is given is ever
# in the repository:
#
#   HALLO_AUTHENTICODE_CERT    the code-signing certificate: a PEM file with
#                              its key in HALLO_AUTHENTICODE_KEY, or a
#                              PKCS#12 file (.p12, .pfx) that holds both, and
#                              the intermediate CAs that issued it
#   HALLO_AUTHENTICODE_CHAIN   for a PEM certificate, a PEM file of those
#                              intermediates, which the signature carries
#   HALLO_AUTHENTICODE_CA      the root CA that the signature must verify
#                              against, a PEM file; for a self-signed
#                              certificate, the certificate itself, which
#                              it is where this is not set
#   HALLO_AUTHENTICODE_PASSWORD_FILE
#                              a file with the password of the key or the
#                              PKCS#12 file, if it has one
#
# The signing time is the packages' date, so that the signed program, and the
# zip, are the same bytes on every run (the signature itself is deterministic).
# The signature is then verified against that CA, and must be by the
# certificate given (its SHA-256 fingerprint); a program that is not so
# signed stops the packing, so that no zip is made. What it works with, the
# certificates and the signed programs, is in a folder of its own that goes
# however it ends: in HALLO_SCRATCH, the packing's (cmake/scripts/scratch.sh),
# which goes even when the packing is interrupted.
if(NOT DEFINED ENV{HALLO_AUTHENTICODE_CERT})
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../require.cmake")
require_programs("Signing the Windows program" PROGRAMS
  OSSLSIGNCODE osslsigncode osslsigncode OPENSSL openssl openssl)

set(cert "$ENV{HALLO_AUTHENTICODE_CERT}")
if(DEFINED ENV{HALLO_SCRATCH})
  set(work "$ENV{HALLO_SCRATCH}/authenticode")
else()
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/authenticode")
endif()
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(CHMOD "${work}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# Stops, leaving nothing of the signing behind.
macro(signing_fails)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR ${ARGN})
endmacro()

# A PKCS#12 file's password, for osslsigncode and for openssl; none by default.
set(password "")
set(passin -passin pass:)
if(DEFINED ENV{HALLO_AUTHENTICODE_PASSWORD_FILE})
  set(password -readpass "$ENV{HALLO_AUTHENTICODE_PASSWORD_FILE}")
  set(passin -passin "file:$ENV{HALLO_AUTHENTICODE_PASSWORD_FILE}")
endif()
# The certificate alone, as leaf.pem, whose fingerprint the signature must
# have; osslsigncode puts the chain in the signature, from the PKCS#12 file
# or the chain file.
if(cert MATCHES "[.](p12|pfx)$")
  set(signer -pkcs12 "${cert}" ${password})
  execute_process(
    COMMAND "${OPENSSL}" pkcs12 -in "${cert}" -nokeys -clcerts ${passin} -out "${work}/leaf.pem"
    ERROR_VARIABLE error
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    signing_fails("${cert} cannot be read: ${error}")
  endif()
else()
  if(NOT DEFINED ENV{HALLO_AUTHENTICODE_KEY})
    signing_fails("HALLO_AUTHENTICODE_CERT names a PEM certificate: name its key in "
      "HALLO_AUTHENTICODE_KEY")
  endif()
  file(READ "${cert}" certs)
  if(DEFINED ENV{HALLO_AUTHENTICODE_CHAIN})
    file(READ "$ENV{HALLO_AUTHENTICODE_CHAIN}" chain)
    string(APPEND certs "${chain}")
  endif()
  file(WRITE "${work}/certs.pem" "${certs}")
  set(signer -certs "${work}/certs.pem" -key "$ENV{HALLO_AUTHENTICODE_KEY}" ${password})
  execute_process(
    COMMAND "${OPENSSL}" x509 -in "${cert}" -out "${work}/leaf.pem"
    ERROR_VARIABLE error
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    signing_fails("${cert} cannot be read: ${error}")
  endif()
endif()
execute_process(
  COMMAND "${OPENSSL}" x509 -in "${work}/leaf.pem" -noout -fingerprint -sha256
  OUTPUT_VARIABLE fingerprint
  COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^.*=|:|\n" "" fingerprint "${fingerprint}")
# The CA to verify against: the one named, or a self-signed certificate's own.
if(DEFINED ENV{HALLO_AUTHENTICODE_CA})
  set(ca "$ENV{HALLO_AUTHENTICODE_CA}")
else()
  execute_process(
    COMMAND "${OPENSSL}" x509 -in "${work}/leaf.pem" -noout -subject -issuer -nameopt RFC2253
    OUTPUT_VARIABLE names
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "^subject=([^\n]*)\nissuer=([^\n]*)" names "${names}")
  if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
    signing_fails("${cert} is issued by ${CMAKE_MATCH_2}: name the root CA's certificate that "
      "it is to verify against in HALLO_AUTHENTICODE_CA")
  endif()
  set(ca "${work}/leaf.pem")
endif()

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
    signing_fails("${name} could not be signed with ${cert}: ${error}")
  endif()
  execute_process(
    COMMAND "${OSSLSIGNCODE}" verify -CAfile "${ca}" -require-leaf-hash "sha256:${fingerprint}"
      -in "${signed}"
    OUTPUT_VARIABLE said
    ERROR_VARIABLE said
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    signing_fails("${name}, signed with ${cert}, does not verify against ${ca}: ${said}")
  endif()
  # osslsigncode writes 644; the program is 755, as installed.
  file(COPY_FILE "${signed}" "${program}")
  file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
file(REMOVE_RECURSE "${work}")
