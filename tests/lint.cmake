# The lint: shellcheck has nothing to say of any shell script of the
# project, found as lint.sh finds them (by git in a checkout, else in the
# tree, as in the source tarball), and each finding it has is named by its
# file, line and column, what it is and its code. On a script with a
# finding planted (fixtures/lint/planted.sh, an unquoted variable), the lint
# fails and names it so.
set(lint "${BASH}" "${CMAKE_CURRENT_SOURCE_DIR}/lint.sh" "${SHELLCHECK}")
add_test(NAME "lint: shellcheck has nothing to say of any shell script"
  COMMAND ${lint} "${PROJECT_SOURCE_DIR}" "${GIT}")
set(name "lint: a planted finding fails it, named by its file, line and code")
add_test(NAME "${name}"
  COMMAND ${fails} "planted.sh:6:4: " ${lint} "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/lint")
set_tests_properties("${name}" PROPERTIES
  PASS_REGULAR_EXPRESSION "planted\\.sh:6:4: [a-z]+: [^\n]*\\[SC2086\\]"
  FAIL_REGULAR_EXPRESSION "the check (passed|failed)")
