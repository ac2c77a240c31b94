# cpack runs this once it has installed the files to pack and before it packs
# them, so that nothing in the archive depends on the machine, the user or the
# clock: the same source and the same tools give the same bytes.

# The folders that install made follow the packer's umask.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${path}")
    file(CHMOD "${path}" PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# The one date the archive records: the caller's SOURCE_DATE_EPOCH, else the
# last commit's, from git in a checkout or, in the source tarball, from the
# file that git archive wrote it into. A tree that is neither is dated
# 1980-01-01, the earliest that a zip can hold.
file(REAL_PATH "${CPACK_HALLO_SOURCE_DIR}" source_dir)
file(STRINGS "${source_dir}/cmake/source-date-epoch" archived LIMIT_COUNT 1)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(date "$ENV{SOURCE_DATE_EPOCH}")
elseif(EXISTS "${source_dir}/.git")
  # A checkout that another user owns, as container CI mounts one, is
  # trusted for this one command, as git would refuse to read it; the
  # builder runs its build anyway. No git configuration changes.
  execute_process(
    COMMAND "${CPACK_HALLO_GIT}" -c "safe.directory=${source_dir}" log -1 --format=%ct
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
# CPack stamps every entry with SOURCE_DATE_EPOCH, and then leaves the time out
# of the gzip header. A zip records local time, so that is UTC here.
set(ENV{SOURCE_DATE_EPOCH} "${date}")
set(ENV{TZ} UTC0)
