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

# The one date the archive records (cmake/source-date.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/source-date.cmake")
source_date(date "${CPACK_HALLO_SOURCE_DIR}" "${CPACK_HALLO_GIT}")
# CPack stamps every entry with SOURCE_DATE_EPOCH, and then leaves the time out
# of the gzip header. A zip records local time, so that is UTC here.
set(ENV{SOURCE_DATE_EPOCH} "${date}")
set(ENV{TZ} UTC0)
