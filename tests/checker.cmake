# hallo-check's own tests, on this machine: launchers that each change one
# thing of what hallo gives, and real ones, and exactly the cases that must
# fail fail; expectation files; what it refuses; and what a case leaves
# running ends with it.
if(NOT TARGET hallo-check OR CMAKE_CROSSCOMPILING)
  return()
endif()

set(fixtures "${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
add_executable(lost-byte fixtures/lost-byte.cpp)
target_link_libraries(lost-byte PRIVATE hallo_options)
set(checker ${TEST_LAUNCHER} "$<TARGET_FILE:hallo-check>" --time-limit ${time_limit})

# What each command gives, as verdicts: the cases not ok, and those that an
# expectation file names and reports as TODO, as check-verdicts.sh reads
# them: names with commas between, "every", "every-but,NAME...", or -. The
# checker's options come with commas between, paths below fixtures/; a
# launcher whose case never ends hangs there, and the shorter time limit
# ends it. In a command, hallo and lost-byte (a program that loses the
# report's last byte) are the programs, launchers/ the fake launchers of
# fixtures/. perl's system() is given the program apart from its list, or a
# lone word would go to a shell, which splits a checkout's path that holds
# spaces or quotes.
#   name                            options                           not ok                                             known                 command
set(launcher_cases [[
a lost final byte                 -                                 every-but,stdout-closed,stdout-full-device,stdout-reader-gone,stdout-reader-gone-sigpipe-ignored  -  lost-byte
1 turned into 0                   -                                 every-but,stdout-reader-gone                       -                     launchers/turns-1-into-0.sh hallo
a line on stderr                  -                                 every                                              -                     launchers/writes-to-stderr.sh hallo
a read of all of stdin            --time-limit=3                    stdin-silent-pipe,terminal,terminal-job-control    -                     launchers/reads-stdin-first.sh hallo
a child that keeps stdout         --time-limit=3                    stdout-pipe,stdout-nonblocking-pipe,terminal,terminal-job-control  -  launchers/holds-output-open.sh hallo
a fork that returns at once       -                                 every                                              -                     launchers/returns-at-once.sh hallo
setsid                            -                                 terminal-job-control                               -                     setsid hallo
setsid -w                         -                                 -                                                  -                     setsid -w hallo
setsid, known                     --expect=expect/setsid.txt        -                                                  terminal-job-control  setsid hallo
setsid -w, known                  --expect=expect/setsid.txt        -                                                  terminal-job-control  setsid -w hallo
setsid, known otherwise           --expect=expect/wrong-status.txt  terminal-job-control                               -                     setsid hallo
1 turned into 0, known as setsid  --expect=expect/setsid.txt        every-but,stdout-reader-gone,terminal-job-control  terminal-job-control  launchers/turns-1-into-0.sh hallo
perl's system                     -                                 stdout-reader-gone                                 -                     perl -e "system { $ARGV[0] } @ARGV$<SEMICOLON> exit($? >> 8)" hallo
xargs                             -                                 every                                              -                     xargs -a /dev/null hallo
a make recipe                     -                                 every                                              -                     make -s -f launchers/recipe.mk PROGRAM=hallo
]])
table_rows(launcher_cases "${launcher_cases}")
foreach(row IN LISTS launcher_cases)
  # Columns apart by two spaces or more; a name's words by one.
  string(REGEX MATCH "^([^ ]+( [^ ]+)*)  +([^ ]+)  +([^ ]+)  +([^ ]+)  +(.+)$" row "${row}")
  set(name "${CMAKE_MATCH_1}")
  set(options "${CMAKE_MATCH_3}")
  set(failing "${CMAKE_MATCH_4}")
  set(known "${CMAKE_MATCH_5}")
  separate_arguments(command UNIX_COMMAND "${CMAKE_MATCH_6}")
  list(TRANSFORM command REPLACE "^hallo$" "$<TARGET_FILE:hallo>")
  list(TRANSFORM command REPLACE "=hallo$" "=$<TARGET_FILE:hallo>")
  list(TRANSFORM command REPLACE "^lost-byte$" "$<TARGET_FILE:lost-byte>")
  list(TRANSFORM command REPLACE "^launchers/" "${fixtures}/launchers/")
  if(options STREQUAL -)
    set(options "")
  endif()
  string(REPLACE "," ";" options "${options}")
  list(TRANSFORM options REPLACE "^--expect=" "--expect=${fixtures}/")
  add_test(NAME "check: through ${name}, exactly the cases that must fail fail"
    COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-verdicts.sh" "${failing}" "${known}"
      ${checker} ${options} -- ${command})
endforeach()

# Started with SIGPIPE ignored, which its cases would inherit, it still
# gives each what the case says.
add_test(NAME "check: started with SIGPIPE ignored, every case still passes"
  COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-verdicts.sh" - -
    "${ENV_PROGRAM}" --ignore-signal=PIPE ${checker} -- "$<TARGET_FILE:hallo>")

# What a case leaves running, in the command's process group or in a
# session of its own, ends with the case: once the checker is done, none of
# it is left.
add_test(NAME "check: what a case leaves running ends with it"
  COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-left-running.sh"
    "$<TARGET_FILE:hallo>" ${checker} -- "${fixtures}/launchers/leaves-processes.sh")

# What it refuses: status 2, and why, never a verdict passed off as the
# program's.
#   what                              it says                                  arguments
set(refusals [[
no command                          no COMMAND to check
an option it does not know          no such option: --frobnicate            --frobnicate -- hallo
a platform the table has not        no such platform: beos                  --platform beos -- hallo
a case the platform has not         no such case on this platform: cmd      --case cmd -- hallo
a time limit that is no number      --time-limit takes a number             --time-limit soon -- hallo
a command that is not on PATH       cannot start hallo-nowhere: it is not on PATH  -- hallo-nowhere
a command that cannot be run        cannot run                              -- fixtures/launchers/recipe.mk
an expectation file not there       cannot read                             --expect nowhere -- hallo
an expectation of a case not there  expect/bad-case.txt:2: no such case on this platform: no-such-case  --expect fixtures/expect/bad-case.txt -- hallo
an expectation that gives nothing   expect/bad-field.txt:2: not one of status=, stdout= and stderr=  --expect fixtures/expect/bad-field.txt -- hallo
an expectation without why          expect/no-why.txt:2: why it differs is missing  --expect fixtures/expect/no-why.txt -- hallo
]])
table_rows(refusals "${refusals}")
foreach(row IN LISTS refusals)
  if(NOT row MATCHES "^(.+[^ ])  +(.+[^ ])  +(.*)$")
    string(REGEX MATCH "^(.+[^ ])  +(.+[^ ])$" row "${row}")
  endif()
  set(what "${CMAKE_MATCH_1}")
  set(says "${CMAKE_MATCH_2}")
  separate_arguments(arguments UNIX_COMMAND "${CMAKE_MATCH_3}")
  list(TRANSFORM arguments REPLACE "^hallo$" "$<TARGET_FILE:hallo>")
  list(TRANSFORM arguments REPLACE "^fixtures/" "${fixtures}/")
  add_test(NAME "check: refuses ${what}, with status 2"
    COMMAND ${fails} --status 2 "${says}" ${checker} ${arguments})
endforeach()

# Its table is read as strictly: a copy of the checker beside a table with
# one fault stops, naming the table, the line that is changed and what is
# wrong there.
#   fault                       what it says                               how the table is changed
set(table_faults [[
a status that is none        not a status                               s/^no-arguments  *1 /no-arguments 01x /
a column left out            no such standard output: plain             s/^\(no-arguments  *1  *1  *1  *\)file /\1/
a case named twice           a case named twice: no-arguments           s/^many-arguments /no-arguments /
a quote left open            a quoted word without its closing quote    s/"a b"/"a b/
an escape it does not know   an escape that is none of                  s/"\\xff/"\\q/
a platform after the cases   a platform after the cases                 $a platform beos "Hallo!"
]])
table_rows(table_faults "${table_faults}")
set(copies "${CMAKE_CURRENT_BINARY_DIR}/checker-copies")
foreach(row IN LISTS table_faults)
  string(REGEX MATCH "^(.+[^ ])  +(.+[^ ])  +([s$].*)$" row "${row}")
  set(fault "${CMAKE_MATCH_1}")
  string(REPLACE " " "-" folder "${fault}")
  add_test(NAME "check: a table with ${fault} stops it, with status 2"
    COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-table-fault.sh"
      "${copies}/${folder}" "${CMAKE_MATCH_3}" "${check_data}" "${CMAKE_MATCH_2}"
      "$<TARGET_FILE:hallo-check>" "${PROJECT_SOURCE_DIR}/check" "$<TARGET_FILE:hallo>")
endforeach()

# What its readers' own tools make of its TAP and JUnit XML: a run with
# cases ok, not ok and known, and one whose standard error no report may
# carry as it is; paths below fixtures/. The package tests, whose builders
# have those tools.
if(NOT HALLO_TEST_PACKAGES)
  return()
endif()
#   run                                  its options and command
set(report_cases [[
ok, not ok and a known difference      --expect expect/setsid.txt -- launchers/turns-1-into-0.sh hallo
standard error in bytes of every kind  -- launchers/writes-to-stderr.sh hallo
]])
table_rows(report_cases "${report_cases}")
foreach(row IN LISTS report_cases)
  string(REGEX MATCH "^([^ ]+( [^ ]+)*)  +(.+)$" row "${row}")
  set(name "${CMAKE_MATCH_1}")
  separate_arguments(arguments UNIX_COMMAND "${CMAKE_MATCH_3}")
  list(TRANSFORM arguments REPLACE "^hallo$" "$<TARGET_FILE:hallo>")
  list(TRANSFORM arguments REPLACE "^(expect|launchers)/" "${fixtures}/\\1/")
  add_test(NAME "check: TAP::Parser and xmllint read a run with ${name}"
    COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-reports.sh" ${checker} ${arguments})
endforeach()
