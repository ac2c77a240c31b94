# source_date(VAR SOURCE_DIR GIT): the one date of everything made from the
# source in SOURCE_DIR, in seconds since 1970 (cmake/source-state.cmake
# tells the commit): the caller's SOURCE_DATE_EPOCH, else the commit's. A
# work tree with changes is dated by the last of them, as what it holds is
# not the commit. A tree that is neither a checkout nor the source tarball
# is dated 1980-01-01, the earliest that a zip can hold. Run as a script,
# cmake -DSOURCE_DIR=... -DGIT=... -P source-date.cmake prints it.
#
# source_state_date(VAR SOURCE_DIR) is the same for a caller that has just
# read the tree's state (source_state, require_committed), which it takes.
#
# Every package format must hold the date, so it is refused outside their
# common range: from 1980-01-01 (a zip's DOS date, and lintian calls files
# before it ancient) to 2038-01-19 03:14:07 (2147483647, the last second
# that a signed 32-bit time holds, as zip's extended time field and RPM's
# header do).
include("${CMAKE_CURRENT_LIST_DIR}/source-state.cmake")
set(source_date_earliest 315532800)
set(source_date_latest 2147483647)
function(source_date var source_dir git)
  source_state("${source_dir}" "${git}")
  source_state_date(date "${source_dir}")
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

function(source_state_date var source_dir)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(date "$ENV{SOURCE_DATE_EPOCH}")
    set(from "SOURCE_DATE_EPOCH")
    if(NOT date MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${date}', not a count of seconds since 1970")
    endif()
  elseif(source_commit_date)
    set(date "${source_commit_date}")
    set(from "the commit's date")
    file(REAL_PATH "${source_dir}" source_dir)
    foreach(path IN LISTS source_changes)
      if(EXISTS "${source_dir}/${path}")
        file(TIMESTAMP "${source_dir}/${path}" changed "%s" UTC)
        if(changed GREATER date)
          set(date "${changed}")
          set(from "the last change to the work tree")
        endif()
      endif()
    endforeach()
  else()
    set(date ${source_date_earliest})
    set(from "the default")
  endif()
  # Compared as strings of equal length, as the number may be past what
  # CMake's integers hold.
  string(REGEX REPLACE "^0+([0-9])" "\\1" date "${date}")
  string(LENGTH "${date}" digits)
  if(digits LESS 9 OR digits GREATER 10 OR
      (digits EQUAL 9 AND date STRLESS source_date_earliest) OR
      (digits EQUAL 10 AND date STRGREATER source_date_latest))
    message(FATAL_ERROR "The packages' date is ${date} (${from}), which not every package "
      "format can hold: it must be from ${source_date_earliest} (1980-01-01 00:00:00 UTC) "
      "to ${source_date_latest} (2038-01-19 03:14:07 UTC). Set SOURCE_DATE_EPOCH within that.")
  endif()
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  source_date(date "${SOURCE_DIR}" "${GIT}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${date}")
endif()
