# cpack runs this once it has installed the files to pack and before it packs
# them, so that nothing in the archive depends on the machine, the user or the
# clock: the same source and the same tools give the same bytes.
include("${CMAKE_CURRENT_LIST_DIR}/../reproducible.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../source-date.cmake")

# The one date the archive records (cmake/source-date.cmake). CPack stamps
# every entry with SOURCE_DATE_EPOCH, and then leaves the time out of the
# gzip header. A zip records local time, so that is UTC here.
source_date(date "${CPACK_HALLO_SOURCE_DIR}" "${CPACK_HALLO_GIT}")
set(ENV{SOURCE_DATE_EPOCH} "${date}")
set(ENV{TZ} UTC0)
reproducible_tree("${CPACK_TEMPORARY_INSTALL_DIRECTORY}" "${date}")
