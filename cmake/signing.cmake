# Signing a release: the OpenPGP key that HALLO_SIGNING_KEY names, from the
# builder's GnuPG keyring, and the Authenticode certificate that
# HALLO_AUTHENTICODE_CERT names (cmake/scripts/authenticode.cmake). Nothing is
# signed without them. Every signature is checked against that key or
# certificate alone before anything is published: a signature that a
# keyring of many keys accepts proves nothing.
#
#   signing_key            the key's name as given (fingerprint, key ID or
#                          e-mail address), or empty
#   signing_requested      whether any signing is asked for
#   signing_fingerprint(VAR)
#                          the one secret key that the name matches, by its
#                          fingerprint, or stops; gpg is asked once a run
#   signing_export(FILE)   its public key, armored, into FILE
#   signing_verify(VAR SIGNATURE FILE KEY)
#                          sets VAR to why SIGNATURE is not a good signature
#                          of FILE by the armored public key KEY alone, or
#                          to nothing when it is
#   signing_verify_rpm(VAR RPM KEY)
#                          the same for an RPM package's own signature
#   signing_sign(VAR FILE SIGNATURE KEY)
#                          signs FILE with the release key into SIGNATURE, a
#                          detached armored signature, checked against the
#                          public key KEY alone; sets VAR to why not, or to
#                          nothing
#   signing_clearsign(VAR FILE SIGNED KEY)
#                          the same into SIGNED, FILE and its signature in
#                          one (apt's InRelease), checked to hold FILE's
#                          very bytes
#   signing_sign_rpm(VAR RPM KEY)
#                          the same for an RPM package, signed in place by
#                          rpmsign (rpm's own %_gpg_name and %__gpg macros)
#   signing_require_rpm()  stops unless an RPM can be signed: the release
#                          key, and rpmsign, found before anything is made
#   signing_scratch(VAR)   a new empty folder under /tmp, for gpgv's keyring
#                          and rpm's database (cmake/script-support.cmake)
#   signing_publish(FOLDER FILE DIRECTORY FAILURE [RPM] [SHA256] [ALSO NAME...])
#                          FILE, made in the scratch folder FOLDER, signed
#                          there with the release key when one is given: an
#                          RPM in place (RPM), anything else into FILE.asc,
#                          checked against the public key FOLDER/key.asc
#                          alone (exported unless there). Then FILE.sha256
#                          is written (SHA256), and FILE, its signature, its
#                          SHA-256 file and each NAME of FOLDER are copied
#                          into DIRECTORY, and FOLDER goes. A signing that
#                          fails copies nothing, removes FOLDER and stops,
#                          saying FAILURE and why
include("${CMAKE_CURRENT_LIST_DIR}/require.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/script-support.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/sha256-file.cmake")

# The name reaches gpg inside an rpm macro, where a % or a quote would be
# code rather than a name: a key is named by its fingerprint, key ID or
# e-mail address only.
set(signing_key "$ENV{HALLO_SIGNING_KEY}")
if(signing_key AND NOT signing_key MATCHES "^[A-Za-z0-9][A-Za-z0-9@._+-]*$")
  message(FATAL_ERROR "HALLO_SIGNING_KEY is '${signing_key}': name the key by its "
    "fingerprint, key ID or e-mail address (letters, digits and @._+- only)")
endif()
set(signing_requested OFF)
if(signing_key OR DEFINED ENV{HALLO_AUTHENTICODE_CERT})
  set(signing_requested ON)
endif()

function(signing_scratch var)
  scratch_folder(scratch signing)
  set(${var} "${scratch}" PARENT_SCOPE)
endfunction()

function(signing_fingerprint var)
  require_programs("Signing" PROGRAMS GPG gpg gnupg GPG_AGENT gpg-agent gnupg)
  get_property(fingerprint GLOBAL PROPERTY signing_fingerprint)
  if(fingerprint)
    set(${var} "${fingerprint}" PARENT_SCOPE)
    return()
  endif()
  execute_process(
    COMMAND "${GPG}" --batch --with-colons --list-secret-keys -- "${signing_key}"
    OUTPUT_VARIABLE keys
    ERROR_VARIABLE error
    RESULT_VARIABLE status)
  # "sec:..." starts each secret key, and the "fpr:" line after it is its
  # fingerprint; its subkeys' come after "ssb:".
  string(REGEX MATCHALL "(^|\n)sec:[^\n]*\nfpr:::::::::[0-9A-F]+:" found "${keys}")
  list(LENGTH found count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "HALLO_SIGNING_KEY is '${signing_key}', which names ${count} secret "
      "keys in the GnuPG keyring ($ENV{GNUPGHOME}), not one: name the release key by its "
      "fingerprint. ${error}")
  endif()
  string(REGEX REPLACE ".*fpr:::::::::([0-9A-F]+):$" "\\1" fingerprint "${found}")
  set_property(GLOBAL PROPERTY signing_fingerprint "${fingerprint}")
  set(${var} "${fingerprint}" PARENT_SCOPE)
endfunction()

function(signing_export file)
  signing_fingerprint(fingerprint)
  execute_process(
    COMMAND "${GPG}" --batch --armor --export-options export-minimal --export "${fingerprint}"
    OUTPUT_FILE "${file}"
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# gpgv_alone(VAR KEY ARGUMENT...): gpgv with ARGUMENTs, with a keyring of
# the armored public key KEY alone; VAR is set to why it found no good
# signature, or to nothing.
function(gpgv_alone var key)
  require_programs("Checking a signature" PROGRAMS GPG gpg gnupg GPGV gpgv gpgv)
  signing_scratch(scratch)
  # gpgv reads a keyring in OpenPGP's binary form, and only that keyring.
  execute_process(
    COMMAND "${GPG}" --batch --dearmor
    INPUT_FILE "${key}"
    OUTPUT_FILE "${scratch}/key.gpg"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND "${GPGV}" --keyring "${scratch}/key.gpg" --status-fd 1 ${ARGN}
    OUTPUT_VARIABLE status_lines
    ERROR_VARIABLE messages
    RESULT_VARIABLE status)
  file(REMOVE_RECURSE "${scratch}")
  set(why "")
  if(NOT status EQUAL 0 OR NOT status_lines MATCHES "\\[GNUPG:\\] VALIDSIG ")
    set(why "gpgv says: ${messages}")
  endif()
  set(${var} "${why}" PARENT_SCOPE)
endfunction()

function(signing_verify var signature file key)
  gpgv_alone(why "${key}" "${signature}" "${file}")
  set(${var} "${why}" PARENT_SCOPE)
endfunction()

function(signing_verify_rpm var rpm key)
  require_programs("Checking an RPM's signature" PROGRAMS RPMKEYS rpmkeys rpm)
  signing_scratch(scratch)
  execute_process(
    COMMAND "${RPMKEYS}" --dbpath "${scratch}/db" --import "${key}"
    COMMAND_ERROR_IS_FATAL ANY)
  # rpmkeys says "signatures" only when it checked one, with a key it has.
  get_filename_component(name "${rpm}" NAME)
  get_filename_component(folder "${rpm}" DIRECTORY)
  execute_process(
    COMMAND "${RPMKEYS}" --dbpath "${scratch}/db" --checksig "${name}"
    WORKING_DIRECTORY "${folder}"
    OUTPUT_VARIABLE said
    ERROR_VARIABLE said
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  file(REMOVE_RECURSE "${scratch}")
  set(why "")
  if(NOT status EQUAL 0 OR NOT said STREQUAL "${name}: digests signatures OK")
    set(why "rpmkeys says '${said}'")
  endif()
  set(${var} "${why}" PARENT_SCOPE)
endfunction()

function(signing_sign var file signature key)
  signing_fingerprint(fingerprint)
  execute_process(
    COMMAND "${GPG}" --batch --yes --local-user "${fingerprint}" --armor --detach-sign
      --output "${signature}" "${file}"
    ERROR_VARIABLE why
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    signing_verify(why "${signature}" "${file}" "${key}")
  endif()
  set(${var} "${why}" PARENT_SCOPE)
endfunction()

function(signing_clearsign var file signed key)
  signing_fingerprint(fingerprint)
  execute_process(
    COMMAND "${GPG}" --batch --yes --local-user "${fingerprint}" --clearsign
      --output "${signed}" "${file}"
    ERROR_VARIABLE why
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    gpgv_alone(why "${key}" --output "${signed}.text" "${signed}")
    if(NOT why)
      execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${signed}.text" "${file}"
        RESULT_VARIABLE differs)
      if(differs)
        set(why "what ${signed} signs is not ${file}")
      endif()
    endif()
    file(REMOVE "${signed}.text")
  endif()
  set(${var} "${why}" PARENT_SCOPE)
endfunction()

function(signing_require_rpm)
  signing_fingerprint(fingerprint)
  require_programs("Signing an RPM package" PROGRAMS RPMSIGN rpmsign rpm)
endfunction()

function(signing_sign_rpm var rpm key)
  require_programs("Signing an RPM package" PROGRAMS RPMSIGN rpmsign rpm)
  signing_fingerprint(fingerprint)
  execute_process(
    COMMAND "${RPMSIGN}" --addsign --define "_gpg_name ${fingerprint}" --define "__gpg ${GPG}"
      "${rpm}"
    OUTPUT_QUIET
    ERROR_VARIABLE why
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    signing_verify_rpm(why "${rpm}" "${key}")
  endif()
  set(${var} "${why}" PARENT_SCOPE)
endfunction()

# What is published is signed where an interruption takes it away with the
# scratch folder, and reaches DIRECTORY only once its signature verifies:
# never a release file without its signature, nor one signed by another key.
function(signing_publish folder file directory failure)
  cmake_parse_arguments(PARSE_ARGV 4 publish "RPM;SHA256" "" "ALSO")
  set(copied "${file}")
  if(signing_key)
    if(NOT EXISTS "${folder}/key.asc")
      signing_export("${folder}/key.asc")
    endif()
    if(publish_RPM)
      signing_sign_rpm(why "${folder}/${file}" "${folder}/key.asc")
    else()
      signing_sign(why "${folder}/${file}" "${folder}/${file}.asc" "${folder}/key.asc")
      list(APPEND copied "${file}.asc")
    endif()
    if(why)
      file(REMOVE_RECURSE "${folder}")
      message(FATAL_ERROR "${failure}: ${why}")
    endif()
  endif()
  if(publish_SHA256)
    write_sha256("${folder}/${file}")
    list(APPEND copied "${file}.sha256")
  endif()
  file(MAKE_DIRECTORY "${directory}")
  foreach(name IN LISTS copied publish_ALSO)
    file(COPY_FILE "${folder}/${name}" "${directory}/${name}")
  endforeach()
  file(REMOVE_RECURSE "${folder}")
endfunction()
