# write_changed(FILE TEXT): writes TEXT into FILE only where FILE does not
# already hold it, so that what depends on FILE is not made again for
# nothing.
function(write_changed file text)
  set(written "")
  if(EXISTS "${file}")
    file(READ "${file}" written)
  endif()
  if(NOT written STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()
