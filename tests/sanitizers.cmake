# A sanitized build stops at the first report: each fixture has a fault that
# one of the sanitizers is there to catch, and its run must fail, naming it.
# A report ends a program with status 99, not the sanitizers' 1, which is the
# program's own.
#   fixture          what the report must say
set(sanitizer_fixtures [[
out-of-bounds      AddressSanitizer: heap-buffer-overflow
signed-overflow    runtime error: signed integer overflow
]])
table_rows(sanitizer_fixtures "${sanitizer_fixtures}")
foreach(row IN LISTS sanitizer_fixtures)
  string(REGEX MATCH "^([^ ]+) +(.+)$" row "${row}")
  set(fixture "${CMAKE_MATCH_1}")
  set(what "${CMAKE_MATCH_2}")
  add_executable(sanitized_${fixture} fixtures/${fixture}.cpp)
  target_link_libraries(sanitized_${fixture} PRIVATE hallo_options)
  add_test(NAME "sanitizers: stop fixtures/${fixture}.cpp"
    COMMAND ${fails} "${what}" ${launch} "$<TARGET_FILE:sanitized_${fixture}>")
endforeach()
