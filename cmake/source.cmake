# Writes the source release, NAME.tar.gz with a SHA-256 file beside it, into
# DIRECTORY:
#
#   cmake -DSOURCE_DIR=... -DNAME=hallo-VERSION -DDIRECTORY=... -P source.cmake
#
# git makes it from the commit checked out, never from the work tree, so
# every clone of one commit gives the same bytes: .gitattributes leaves out
# what only CI needs and writes the commit's date into
# cmake/source-date-epoch, the date every package made from the tarball
# carries. Nothing of the builder's git configuration may change the bytes:
# line endings, the modes' umask and the compressor are fixed here, gzip
# without a name or a time in its header.
include("${CMAKE_CURRENT_LIST_DIR}/require.cmake")
require_programs("The source tarball" PROGRAMS GIT git git GZIP gzip gzip)

file(REAL_PATH "${SOURCE_DIR}" source_dir)
if(NOT EXISTS "${source_dir}/.git")
  message(FATAL_ERROR "The source tarball is made by git from a checkout; "
    "${source_dir} is not one")
endif()
set(tarball "${DIRECTORY}/${NAME}.tar.gz")
file(MAKE_DIRECTORY "${DIRECTORY}")
execute_process(
  COMMAND "${GIT}"
    -c "safe.directory=${source_dir}"
    -c core.autocrlf=false -c core.eol=lf
    -c tar.umask=022
    -c "tar.tar.gz.command=gzip -9n"
    archive --format=tar.gz "--prefix=${NAME}/" --output "${tarball}" HEAD
  WORKING_DIRECTORY "${source_dir}"
  COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${tarball}" sha256)
file(WRITE "${tarball}.sha256" "${sha256}  ${NAME}.tar.gz\n")
message(STATUS "Wrote ${tarball}")
