# What each executable is, as its target's row in targets.txt has it, and
# what it asks of the loader: the dynamic one only its C library, and on ELF
# the hardening that the machine allows; the static one nothing at all. Both
# are stripped, as what a user runs is.
if(WIN32)
  set(executable_checks_hallo pe-console pe-timestamp-zero pe-imports-only-kernel32-msvcrt pe-stdio-from-msvcrt)
elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # A WASI command module: it imports from WASI alone, exactly what writing
  # the report and exiting take, and exports what a host starts it by.
  set(executable_checks_hallo wasm-imports wasm-exports)
  set(executable_args_wasm-imports "${HALLO_ROW_LIBC}" fd_close fd_fdstat_get fd_seek fd_write proc_exit)
  set(executable_args_wasm-exports _start memory)
else()
  set(executable_checks_hallo elf-loads-only-libc elf-stdio-unfortified elf-hardening)
endif()
# Linked against Debian 11's glibc, the program needs nothing newer than its
# machine's floor.
if(HALLO_SYSROOT AND NOT WIN32)
  list(APPEND executable_checks_hallo elf-glibc-floor)
endif()
set(executable_args_elf-glibc-floor "${HALLO_ROW_GLIBC}")
set(executable_args_elf-loads-only-libc "${HALLO_ROW_LIBC}")
set(executable_args_elf-hardening "${HALLO_ROW_HARDENING}")
set(executable_checks_hallo-static elf-static)
foreach(program IN LISTS executables)
  add_test(NAME "${prefix_${program}}executable: format"
    COMMAND ${check_executable} format "$<TARGET_FILE:${program}>" "${HALLO_ROW_FORMAT}" "${HALLO_ROW_HEADER}")
  foreach(check IN LISTS executable_checks_${program})
    add_test(NAME "${prefix_${program}}executable: ${check}"
      COMMAND ${check_executable} ${check} "$<TARGET_FILE:${program}>" ${executable_args_${check}})
  endforeach()
endforeach()
# The checker, shipped beside the program: of the row's format, loading the
# C library alone, with the row's hardening.
if(TARGET hallo-check)
  foreach(check IN ITEMS format elf-loads-only-libc elf-hardening)
    set(arguments ${executable_args_${check}})
    if(check STREQUAL "format")
      set(arguments "${HALLO_ROW_FORMAT}" "${HALLO_ROW_HEADER}")
    endif()
    add_test(NAME "checker executable: ${check}"
      COMMAND ${check_executable} ${check} "$<TARGET_FILE:hallo-check>" ${arguments})
  endforeach()
endif()
if(TARGET hallo-static)
  add_test(NAME "static executable: stripped"
    COMMAND ${when_stripped} ${check_executable} stripped "$<TARGET_FILE:hallo-static>")
  set_tests_properties("static executable: stripped" PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The hardening check sees a stack that is executable: a program linked so
# fails it, where the machine's own has a stack that is not.
if(HALLO_ROW_HARDENING MATCHES "nx-stack")
  add_executable(executable_stack fixtures/program.cpp)
  target_link_options(executable_stack PRIVATE "LINKER:-z,execstack")
  add_test(NAME "executable: elf-hardening sees an executable stack"
    COMMAND ${fails} "got:"
      ${check_executable} elf-hardening "$<TARGET_FILE:executable_stack>" "${HALLO_ROW_HARDENING}")
endif()

# The stripped check sees a program that is not stripped: the fixture is
# linked as any program is, with no option to strip it, and keeps its
# symbols, or a module its custom sections.
add_executable(unstripped fixtures/program.cpp)
add_test(NAME "executable: stripped sees a program that is not"
  COMMAND ${fails} "got:"
    ${check_executable} stripped "$<TARGET_FILE:unstripped>")
