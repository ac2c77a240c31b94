# The benchmark of what a run costs from start to exit (bench/startup.sh),
# the target bench: the program, dynamic and static, against a C reference
# (bench/reference.c) built the same way, linked against the same C library,
# and the WebAssembly module, from the wasi workflow's build, as its command
# hallo-wasi.cjs runs it under Node. It
# is no test: it measures, and prints the ratios.
option(HALLO_BENCH "Build the C reference, and the target bench that measures the program against it" OFF)
if(NOT HALLO_BENCH)
  return()
endif()
enable_language(C)
hallo_program(reference bench/reference.c)
link_dynamically(reference)
hallo_program(reference-static bench/reference.c)
link_statically(reference-static)
require_programs("The benchmark" PROGRAMS VALGRIND valgrind valgrind NODE node nodejs)
add_custom_target(bench
  COMMAND "${PROJECT_SOURCE_DIR}/bench/startup.sh" "$<TARGET_FILE:hallo>" "$<TARGET_FILE:reference>"
    "$<TARGET_FILE:hallo-static>" "$<TARGET_FILE:reference-static>" "${NODE}"
    "${HALLO_BUILD_ROOT}/wasi/hallo-wasi.cjs"
  DEPENDS hallo reference hallo-static reference-static
  USES_TERMINAL
  VERBATIM)
