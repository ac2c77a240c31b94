# target_rows: the rows of cmake/targets.txt. read_target_row(ROW) sets the
# columns of one as row_target, row_gnu_type, row_file_format, row_header,
# row_debian, row_rpm, row_static, row_platform and row_workflow.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/targets.txt" target_rows REGEX "^[^#]")
macro(read_target_row row)
  # The header is several words; every other column is one.
  if(NOT "${row}" MATCHES
      "^([^ ]+) +([^ ]+) +([^ ]+) +(.+[^ ]) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+)$")
    message(FATAL_ERROR "cmake/targets.txt: a row without its nine columns: '${row}'")
  endif()
  set(row_target "${CMAKE_MATCH_1}")
  set(row_gnu_type "${CMAKE_MATCH_2}")
  set(row_file_format "${CMAKE_MATCH_3}")
  set(row_header "${CMAKE_MATCH_4}")
  set(row_debian "${CMAKE_MATCH_5}")
  set(row_rpm "${CMAKE_MATCH_6}")
  set(row_static "${CMAKE_MATCH_7}")
  set(row_platform "${CMAKE_MATCH_8}")
  set(row_workflow "${CMAKE_MATCH_9}")
endmacro()
