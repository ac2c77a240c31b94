# Runs PROGRAM (a command line, as a list) with the terminal's streams and
# prints its exit status after the report.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status)
message("\n[exit status ${status}]")
