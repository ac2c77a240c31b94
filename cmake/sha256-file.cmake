# write_sha256(FILE): FILE.sha256 beside the release file FILE, the one line
# that sha256sum --check reads, "SHA-256  NAME".
function(write_sha256 file)
  file(SHA256 "${file}" sha256)
  get_filename_component(name "${file}" NAME)
  file(WRITE "${file}.sha256" "${sha256}  ${name}\n")
endfunction()
