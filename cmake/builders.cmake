# builder_rows: the rows of builders.txt, one for each Debian release that
# builds everything. read_builder_row(ROW) sets its columns as
# builder_debian, builder_codename, builder_llvm, builder_release and
# builder_no_musl (a list).
# this_builder() reads the row of the Debian release this runs on, by
# /etc/os-release, or where it is none of them (another distribution, a
# newer Debian) the newest row, and sets builder_known to whether it was.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../builders.txt" builder_rows REGEX "^[^#]")
macro(read_builder_row row)
  string(REGEX REPLACE " +" ";" builder_words "${row}")
  list(LENGTH builder_words builder_length)
  if(NOT builder_length EQUAL 5)
    message(FATAL_ERROR "builders.txt: a row without its 5 columns: '${row}'")
  endif()
  list(POP_FRONT builder_words builder_debian builder_codename builder_llvm builder_release
    builder_no_musl)
  string(REPLACE "," ";" builder_no_musl "${builder_no_musl}")
  list(REMOVE_ITEM builder_no_musl -)
endmacro()

macro(this_builder)
  set(builder_os "")
  if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release builder_os REGEX "^(ID|VERSION_ID)=")
  endif()
  set(builder_known FALSE)
  foreach(builder_row IN LISTS builder_rows)
    read_builder_row("${builder_row}")
    if("ID=debian" IN_LIST builder_os AND "VERSION_ID=\"${builder_debian}\"" IN_LIST builder_os)
      set(builder_known TRUE)
      break()
    endif()
  endforeach()
endmacro()

# builder_packages(VAR PACKAGES) after read_builder_row or this_builder: a
# row's packages of targets.txt (commas between) as this builder names them,
# spaces between.
function(builder_packages var packages)
  string(REPLACE "LLVM" "${builder_llvm}" packages "${packages}")
  string(REPLACE "," " " packages "${packages}")
  set(${var} "${packages}" PARENT_SCOPE)
endfunction()

