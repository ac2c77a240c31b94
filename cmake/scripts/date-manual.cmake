# Writes each manual page PAGE into DIRECTORY, dated by the source as every
# package is (cmake/source-date.cmake): its .Dd line says the source's date,
# so that a release's page says when it was made, not when the page was
# first written.
#
#   cmake -DSOURCE_DIR=... -DGIT=... -P date-manual.cmake -- DIRECTORY PAGE...
#
# A page is written only when it changes, and one that does not begin with
# .Dd stops, naming it.
include("${CMAKE_CURRENT_LIST_DIR}/../source-date.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../script-support.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../write-changed.cmake")
script_arguments(arguments)
list(POP_FRONT arguments directory)
source_date(date "${SOURCE_DIR}" "${GIT}")
# string(TIMESTAMP) formats SOURCE_DATE_EPOCH, in English whatever the
# locale, as mdoc wants it: "January 2, 2027".
set(ENV{SOURCE_DATE_EPOCH} "${date}")
string(TIMESTAMP month "%B" UTC)
string(TIMESTAMP day "%d" UTC)
string(TIMESTAMP year "%Y" UTC)
math(EXPR day "${day}")
foreach(page IN LISTS arguments)
  file(READ "${page}" text)
  if(NOT text MATCHES "^\\.Dd [^\n]*\n")
    message(FATAL_ERROR "${page}: its first line is not .Dd, the manual page's date")
  endif()
  string(REGEX REPLACE "^\\.Dd [^\n]*" ".Dd ${month} ${day}, ${year}" text "${text}")
  get_filename_component(name "${page}" NAME)
  write_changed("${directory}/${name}" "${text}")
endforeach()
