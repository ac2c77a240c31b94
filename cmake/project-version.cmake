# project_version(VAR TEXT WHERE): the version that TEXT, a CMakeLists.txt,
# gives its project: project(NAME ... VERSION MAJOR.MINOR.PATCH ...), in
# any layout CMake reads. It stops, naming WHERE (the file), when the text
# holds no such version: every release file's name is made of it, and an
# empty one would name them all wrong. Run as a script,
#   cmake -DFILE=CMakeLists.txt -P project-version.cmake
# prints the version of FILE.
function(project_version var text where)
  # project()'s arguments, comments left out, as one line.
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  if(NOT text MATCHES "(^|[^A-Za-z0-9_])project[ \t\n]*\\(([^)]*)\\)")
    message(FATAL_ERROR "${where} has no project() command: expected "
      "project(NAME VERSION MAJOR.MINOR.PATCH ...)")
  endif()
  set(arguments " ${CMAKE_MATCH_2} ")
  string(REGEX REPLACE "[ \t\n]+" " " arguments "${arguments}")
  if(NOT arguments MATCHES " VERSION ([0-9]+[.][0-9]+[.][0-9]+) ")
    string(STRIP "${arguments}" arguments)
    message(FATAL_ERROR "${where}: project() gives no VERSION MAJOR.MINOR.PATCH, three "
      "numbers: its arguments are '${arguments}'")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ "${FILE}" text)
  project_version(version "${text}" "${FILE}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${version}")
endif()
