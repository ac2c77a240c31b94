# source_date(VAR SOURCE_DIR GIT): the one date of everything made from the
# source in SOURCE_DIR, in seconds since 1970: the caller's
# SOURCE_DATE_EPOCH, else the last commit's, from git (the program GIT) in a
# checkout or, in the source tarball, from the file that git archive wrote it
# into. A tree that is neither is dated 1980-01-01, the earliest that a zip
# can hold. Run as a script, cmake -DSOURCE_DIR=... -DGIT=... -P
# source-date.cmake prints it.
function(source_date var source_dir git)
  file(REAL_PATH "${source_dir}" source_dir)
  file(STRINGS "${source_dir}/cmake/source-date-epoch" archived LIMIT_COUNT 1)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(date "$ENV{SOURCE_DATE_EPOCH}")
  elseif(EXISTS "${source_dir}/.git")
    # A checkout that another user owns, as container CI mounts one, is
    # trusted for this one command, as git would refuse to read it; the
    # builder runs its build anyway. No git configuration changes.
    execute_process(
      COMMAND "${git}" -c "safe.directory=${source_dir}" log -1 --format=%ct
      WORKING_DIRECTORY "${source_dir}"
      OUTPUT_VARIABLE date
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  elseif(archived MATCHES "^[0-9]+$")
    set(date "${archived}")
  else()
    set(date 315532800)
  endif()
  if(NOT date MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${date}', not a count of seconds since 1970")
  endif()
  set(${var} "${date}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  source_date(date "${SOURCE_DIR}" "${GIT}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${date}")
endif()
