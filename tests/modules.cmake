# What each module is: foo's own test, and what each object holds.
add_executable(foo_test foo_test.cpp)
target_link_libraries(foo_test PRIVATE a hallo_options)
add_test(NAME "foo: -1 for every argument, every time"
  COMMAND ${launch} "$<TARGET_FILE:foo_test>")

# What the objects hold is what the compiler put there, and a sanitized
# build's hold the sanitizers' own variables and initialisers: not checked.
if(HALLO_SANITIZE)
  return()
endif()

# What each module's object holds. The two meet only in the linker: main's
# needs foo and a's has it. Neither has variables, static initialisers or exit
# handlers, so nothing of the program runs before main or after it returns.
set(object_main "$<TARGET_OBJECTS:hallo>")
set(object_a "$<TARGET_OBJECTS:a>")
set(checks_main leaves-foo-to-linker)
set(checks_a defines-foo)
foreach(module IN ITEMS main a)
  foreach(check IN LISTS checks_${module} ITEMS no-data no-static-initialisers no-exit-handlers)
    add_test(NAME "module ${module}: ${check}"
      COMMAND "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-object.sh"
        "${CMAKE_NM}" "${CMAKE_OBJDUMP}" ${check} "${object_${module}}")
  endforeach()
endforeach()

# Each module check fails on a fixture that has the fault it looks for, and
# says what it found: a check blind on this machine's objects would pass.
#   fixture         check                   what it must say
set(fixtures [[
variable          no-data                 counter
zeroed            no-data                 zeroed
initialiser       no-static-initialisers  run code before main
exit-handler      no-exit-handlers        register code to run at exit
foo-variable      defines-foo             foo(int) is
]])
table_rows(fixtures "${fixtures}")
foreach(row IN LISTS fixtures)
  string(REGEX MATCH "^([^ ]+) +([^ ]+) +(.+)$" row "${row}")
  set(fixture "${CMAKE_MATCH_1}")
  set(check "${CMAKE_MATCH_2}")
  set(what "${CMAKE_MATCH_3}")
  add_library(fixture_${fixture} OBJECT fixtures/${fixture}.cpp)
  target_link_libraries(fixture_${fixture} PRIVATE hallo_options)
  add_test(NAME "module check ${check} sees fixtures/${fixture}.cpp"
    COMMAND ${fails} "${what}"
      "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/check-object.sh"
      "${CMAKE_NM}" "${CMAKE_OBJDUMP}" ${check} "$<TARGET_OBJECTS:fixture_${fixture}>")
endforeach()
