# What the scripts run with cmake -P share.
#
# script_arguments(VAR): the arguments after "--" on cmake's command line.
#
# scratch_folder(VAR NAME): a new empty folder, /tmp/hallo-NAME.XXXXXXXX,
# for what needs a short path whatever the checkout's: gpg-agent's socket,
# gpgv's keyring, rpm's folders, which rpm writes into shell scripts. Under
# cmake/scripts/scratch.sh it is in HALLO_SCRATCH instead, and goes with it
# whatever happens; the caller removes it when done.
function(script_arguments var)
  set(arguments "")
  set(after_dashes OFF)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last})
    if(after_dashes)
      list(APPEND arguments "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
      set(after_dashes ON)
    endif()
  endforeach()
  set(${var} "${arguments}" PARENT_SCOPE)
endfunction()

function(scratch_folder var name)
  set(parent /tmp)
  if(DEFINED ENV{HALLO_SCRATCH})
    set(parent "$ENV{HALLO_SCRATCH}")
  endif()
  execute_process(
    COMMAND mktemp -d "${parent}/hallo-${name}.XXXXXXXX"
    OUTPUT_VARIABLE folder
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(${var} "${folder}" PARENT_SCOPE)
endfunction()
