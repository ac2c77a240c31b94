# signing_key: the key that HALLO_SIGNING_KEY names in the environment, the
# one the release is signed with, or empty for an unsigned release. It goes
# to gpg inside an rpm macro, where a % or a quote would be code rather than
# a name: a key is named by its fingerprint, key ID or e-mail address only.
set(signing_key "$ENV{HALLO_SIGNING_KEY}")
if(signing_key AND NOT signing_key MATCHES "^[A-Za-z0-9][A-Za-z0-9@._+-]*$")
  message(FATAL_ERROR "HALLO_SIGNING_KEY is '${signing_key}': name the key by its "
    "fingerprint, key ID or e-mail address (letters, digits and @._+- only)")
endif()
