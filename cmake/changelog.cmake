# The release history, in Debian's format in ./changelog, which every
# package carries in its own form.
#
# changelog_require_latest(SOURCE_DIR NAME VERSION) stops unless the latest
# entry is this version's, as the packages would say something of another.
#
# changelog_rpm(VAR SOURCE_DIR) sets VAR to the history in RPM's form,
# newest first as in Debian's: from
#   hallo (VERSION) unstable; urgency=medium
#     * Text,
#       more text.
#    -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
# to
#   * Tue Dec 22 2026 Name <address> - VERSION-1
#   - Text,
#     more text.
# A % would start a macro, so it is doubled. Lines are split by hand, as a
# CMake list would split them at every semicolon too.
function(changelog_require_latest source_dir name version)
  file(STRINGS "${source_dir}/changelog" latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^${name} \\(${version}\\) ")
    message(FATAL_ERROR "changelog: the latest entry is '${latest}', not ${version}: add one")
  endif()
endfunction()

function(changelog_rpm var source_dir)
  file(READ "${source_dir}/changelog" text)
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(changelog "")
  set(entry "")
  foreach(line IN LISTS lines)
    string(REPLACE "${semicolon}" ";" line "${line}")
    string(REPLACE "%" "%%" line "${line}")
    if(line MATCHES "^[^ ]+ \\(([^)]+)\\) ")
      set(entry_version "${CMAKE_MATCH_1}")
      set(entry "")
    elseif(line MATCHES "^  \\* (.*)$")
      string(APPEND entry "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)$")
      string(APPEND entry "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      if(changelog)
        string(APPEND changelog "\n")
      endif()
      string(APPEND changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5}"
        " ${CMAKE_MATCH_1} - ${entry_version}-1\n${entry}")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "changelog: a line that is not of Debian's format: '${line}'")
    endif()
  endforeach()
  string(STRIP "${changelog}" changelog)
  set(${var} "${changelog}" PARENT_SCOPE)
endfunction()
