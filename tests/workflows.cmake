# run_workflows, which CI, a release manager and the distcheck run every
# workflow by, on workflows that a cmake of the test's own stands in for
# (check-workflows.sh): it ends, however soon bash sets ended jobs aside,
# counting each workflow once; it runs at most HALLO_JOBS builds and tests
# at once; and a workflow that fails, or whose shell is killed, is named
# with its log and fails the run. Columns are two spaces or more apart.
# The script runs on the builder, whatever the build is for: the native
# builds test it.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
#   case                                         HALLO_JOBS  rounds  status  it says                              workflows
set(workflow_cases [[
forty short ones end, four at a time             4           5       0       42 workflows passed                  ok*40 image checksums
one that fails is named with its log             2           3       1       fail-1: what its log says            ok*5 fail*1 ok*5 image
one whose shell is killed fails the run          2           1       1       === the workflow killed-1 failed     ok*2 killed*1 ok*2
on one processor, one at a time                  1           2       0       5 workflows passed                   ok*4 checksums
a HALLO_JOBS that is not a number is refused     two         1       1       HALLO_JOBS is 'two', not a number    ok*2
]])
table_rows(workflow_cases "${workflow_cases}")
foreach(row IN LISTS workflow_cases)
  string(REGEX REPLACE "  +" ";" row "${row}")
  list(GET row 0 case)
  list(SUBLIST row 1 -1 columns)
  list(POP_BACK columns workflows)
  add_test(NAME "workflows: ${case}"
    COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-workflows.sh"
      "${CMAKE_CURRENT_BINARY_DIR}/workflows/${case}" "${workflows}" ${columns})
endforeach()
