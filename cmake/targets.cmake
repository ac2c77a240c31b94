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

# target_packages(VAR VERSION) after read_target_row: the release files that
# the row's workflow packs, by name: its archive (a zip for Windows, else a
# tar.gz), and its Debian and RPM packages where it has an architecture for
# them. Each has a SHA-256 file beside it.
function(target_packages var version)
  if(row_file_format MATCHES "^pei-")
    set(files "hallo-${version}-${row_target}.zip")
  else()
    set(files "hallo-${version}-${row_target}.tar.gz")
  endif()
  if(NOT row_debian STREQUAL -)
    list(APPEND files "hallo_${version}_${row_debian}.deb")
  endif()
  if(NOT row_rpm STREQUAL -)
    list(APPEND files "hallo-${version}-1.${row_rpm}.rpm")
  endif()
  set(${var} "${files}" PARENT_SCOPE)
endfunction()

# static_runtime(VAR) after read_target_row: the static program's C runtime
# by its name, musl or glibc. static_runtime_license(VAR RUNTIME): its
# licence, by its SPDX name, which the container image names beside the
# program's.
function(static_runtime var)
  if(row_static STREQUAL glibc)
    set(${var} glibc PARENT_SCOPE)
  else()
    set(${var} musl PARENT_SCOPE)
  endif()
endfunction()
function(static_runtime_license var runtime)
  if(runtime STREQUAL glibc)
    set(${var} LGPL-2.1-or-later PARENT_SCOPE)
  elseif(runtime STREQUAL musl)
    set(${var} MIT PARENT_SCOPE)
  else()
    message(FATAL_ERROR "No licence is known for the C runtime '${runtime}'")
  endif()
endfunction()
