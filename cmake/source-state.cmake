# What a source tree is, as everything made from it must say truly.
#
# source_state(SOURCE_DIR GIT) sets, in the caller's scope:
#   source_commit       the commit's id, or empty for a tree that is neither
#                       a checkout nor the source tarball
#   source_commit_date  its time, in seconds since 1970, or empty
#   source_changes      the tracked files that differ from the commit, as
#                       git names them (a checkout only: the source tarball
#                       is a commit by construction)
#   source_state_text   one line that says all of it, as the stamps hold it
# A checkout asks git (the program GIT; without it, the checkout has no
# commit that can be told); the source tarball reads packaging/source-commit,
# into which git archive wrote the commit.
#
# require_committed(WHAT SOURCE_DIR GIT HINT) stops, naming the changed
# files, unless the tree is a commit with no changes: what WHAT makes is
# published, and must be what was committed. HINT says what to do instead.
# It sets what source_state sets. A checkout needs git, found on PATH where
# GIT is none.
#
# source_state_recorded(VAR STAMP) sets VAR to the line that a build
# recorded in its stamp STAMP (a build folder's source-state), or to nothing
# where it recorded none.
#
# release_file_problem(VAR LINE DIRECTORY NAME BUILD), after source_state or
# require_committed: sets VAR to why the release file NAME in DIRECTORY,
# which the build folder BUILD made, cannot be published: made from another
# tree than this one, or not the bytes of the SHA-256 file beside it; or to
# nothing, and LINE to that file's line, "SHA256  NAME".
#
# Run as a script, it writes the line to OUTPUT, touching the file only when
# the line changes, so that every build records what it was built from:
#   cmake -DSOURCE_DIR=... -DGIT=... -DOUTPUT=... -P source-state.cmake
include("${CMAKE_CURRENT_LIST_DIR}/require.cmake")

function(source_state source_dir git)
  file(REAL_PATH "${source_dir}" source_dir)
  set(commit "")
  set(date "")
  set(changes "")
  set(text "no commit")
  if(EXISTS "${source_dir}/.git" AND NOT git)
    # A checkout in a container or a minimal root that has no git: it builds
    # as any tree does, and cannot tell its commit.
    set(text "a checkout whose commit is unknown without git")
  elseif(EXISTS "${source_dir}/.git")
    # A checkout that another user owns, as container CI mounts one, is
    # trusted for these commands alone, as git would refuse to read it. No
    # git configuration changes, and git writes nothing (no index refresh).
    set(git_command "${git}" --no-optional-locks -c "safe.directory=${source_dir}"
      -c core.quotePath=false)
    execute_process(
      COMMAND ${git_command} log -1 --format=%H%n%ct
      WORKING_DIRECTORY "${source_dir}"
      OUTPUT_VARIABLE head
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" head "${head}")
    list(GET head 0 commit)
    list(GET head 1 date)
    # Staged or not, and files deleted too: "XY PATH", or "XY OLD -> NEW".
    execute_process(
      COMMAND ${git_command} status --porcelain --untracked-files=no
      WORKING_DIRECTORY "${source_dir}"
      OUTPUT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    if(status)
      string(REPLACE "\n" ";" status "${status}")
      foreach(line IN LISTS status)
        string(SUBSTRING "${line}" 3 -1 path)
        string(REGEX REPLACE "^.* -> " "" path "${path}")
        list(APPEND changes "${path}")
      endforeach()
    endif()
  else()
    file(STRINGS "${source_dir}/packaging/source-commit" archived LIMIT_COUNT 1)
    if(archived MATCHES "^([0-9a-f]+) ([0-9]+)$")
      set(commit "${CMAKE_MATCH_1}")
      set(date "${CMAKE_MATCH_2}")
    endif()
  endif()

  if(NOT commit)
  elseif(changes)
    list(JOIN changes ", " named)
    set(text "commit ${commit} with changes to ${named}")
  else()
    set(text "commit ${commit}")
  endif()
  set(source_commit "${commit}" PARENT_SCOPE)
  set(source_commit_date "${date}" PARENT_SCOPE)
  set(source_changes "${changes}" PARENT_SCOPE)
  set(source_state_text "${text}" PARENT_SCOPE)
endfunction()

function(require_committed what source_dir git hint)
  # A checkout's commit is git's to read.
  if(EXISTS "${source_dir}/.git" AND NOT git)
    require_programs("${what}" NOTE " (it reads the checkout's commit)${hint}" PROGRAMS committed_git git git)
    set(git "${committed_git}")
  endif()
  source_state("${source_dir}" "${git}")
  foreach(variable IN ITEMS source_commit source_commit_date source_changes source_state_text)
    set(${variable} "${${variable}}" PARENT_SCOPE)
  endforeach()
  if(source_changes)
    list(JOIN source_changes ", " named)
    message(FATAL_ERROR "${what} holds only what was committed, and the work tree has "
      "changes to ${named}: commit them first${hint}")
  endif()
  if(NOT source_commit)
    message(FATAL_ERROR "${what} holds only what was committed, and ${source_dir} is "
      "neither a git checkout nor the source tarball${hint}")
  endif()
endfunction()

function(source_state_recorded var stamp)
  set(line "")
  if(EXISTS "${stamp}")
    file(STRINGS "${stamp}" line LIMIT_COUNT 1)
  endif()
  set(${var} "${line}" PARENT_SCOPE)
endfunction()

function(release_file_problem var line directory name build)
  set(why "")
  source_state_recorded(stamp "${build}/source-state")
  file(SHA256 "${directory}/${name}" sha256)
  set(recorded "")
  if(EXISTS "${directory}/${name}.sha256")
    file(READ "${directory}/${name}.sha256" recorded)
  endif()
  if(NOT stamp STREQUAL source_state_text)
    set(why "${name} was made in ${build} from ${stamp}, not from ${source_state_text}: "
      "make it again")
  elseif(NOT recorded STREQUAL "${sha256}  ${name}\n")
    set(why "${directory}/${name} does not match ${name}.sha256: make it again")
  endif()
  string(JOIN "" why ${why})
  set(${var} "${why}" PARENT_SCOPE)
  set(${line} "${recorded}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  source_state("${SOURCE_DIR}" "${GIT}")
  set(recorded "")
  if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" recorded)
  endif()
  if(NOT recorded STREQUAL "${source_state_text}\n")
    file(WRITE "${OUTPUT}" "${source_state_text}\n")
  endif()
endif()
