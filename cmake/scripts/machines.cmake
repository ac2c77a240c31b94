# What the rows of targets.txt make of the rest of the project, so that a
# machine is one row and everything else that names it follows from it:
#
#   cmake -P cmake/scripts/machines.cmake -- presets [FILE]
#       writes the machines' presets, presets/targets.json (or FILE): for
#       each row a configure, build, test and workflow preset named after its
#       workflow, and WORKFLOW-pack, which packs
#   cmake -P cmake/scripts/machines.cmake -- check-presets FILE
#       fails, naming each machine, where FILE says otherwise
#   cmake -P cmake/scripts/machines.cmake -- install
#       prints the command lines that install what the machines' workflows
#       need on this Debian release (builders.txt), in order, as the README
#       gives them and CI runs them
#   cmake -P cmake/scripts/machines.cmake -- table
#       prints the README's table of the machines
#   cmake -P cmake/scripts/machines.cmake -- check-readme README
#       fails, naming each machine, where the README's table of the machines
#       or those command lines, for every builder, say otherwise
#   cmake -P cmake/scripts/machines.cmake -- column NAME
#       prints that column of every row that has one (not -), a line each
#
# After adding a row, run the first, and check-readme says what the README
# needs.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../builders.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../script.cmake")
script_arguments(arguments)
list(POP_FRONT arguments mode file)
file(REAL_PATH "${CMAKE_CURRENT_LIST_DIR}/../.." top)
file(STRINGS "${top}/CMakeLists.txt" version REGEX "^  VERSION ")
string(STRIP "${version}" version)
string(REPLACE "VERSION " "" version "${version}")

# The presets of one row, as lines of JSON, one preset each, in the lists
# configure_lines, build_lines, test_lines and workflow_lines.
macro(row_presets)
  set(w "${row_workflow}")
  set(static OFF)
  if(NOT row_static STREQUAL -)
    set(static ON)
  endif()
  if(row_toolchain STREQUAL "native")
    set(variables "\"CMAKE_CXX_COMPILER\": \"${row_compiler}\", ")
    set(how "built with ${row_compiler}, tested and packed")
  elseif(row_toolchain STREQUAL "linux-cross")
    set(variables "\"CROSS_TRIPLET\": \"${row_gnu_type}\", \"QEMU_CPU\": \"${row_cpu}\", ")
    set(how "cross-built, tested under qemu-${row_cpu}, packed")
  elseif(row_toolchain STREQUAL "mingw-w64")
    set(variables "\"CROSS_TRIPLET\": \"${row_gnu_type}\", \"HALLO_TEST_PACKAGES\": \"ON\", ")
    set(how "cross-built, tested under Wine, packed")
  elseif(row_toolchain STREQUAL "wasi")
    set(variables "")
    set(how "built with clang, tested under Node and in a browser, packed")
  else()
    message(FATAL_ERROR "targets.txt: ${row_target} has no toolchain '${row_toolchain}'")
  endif()
  list(APPEND configure_lines "{ \"name\": \"${w}\", \"inherits\": \"toolchain-${row_toolchain}\", \"displayName\": \"${row_what}: ${how}\", \"cacheVariables\": { ${variables}\"HALLO_STATIC\": \"${static}\" } }")
  list(APPEND build_lines "{ \"name\": \"${w}\", \"inherits\": \"base\", \"configurePreset\": \"${w}\" }"
    "{ \"name\": \"${w}-pack\", \"inherits\": \"base\", \"configurePreset\": \"${w}\", \"targets\": [\"packages\"] }")
  list(APPEND test_lines "{ \"name\": \"${w}\", \"inherits\": \"base\", \"configurePreset\": \"${w}\" }")
  list(APPEND workflow_lines "{ \"name\": \"${w}\", \"steps\": [ { \"type\": \"configure\", \"name\": \"${w}\" }, { \"type\": \"build\", \"name\": \"${w}\" }, { \"type\": \"test\", \"name\": \"${w}\" }, { \"type\": \"build\", \"name\": \"${w}-pack\" } ] }")
endmacro()

function(presets_text var)
  set(configure_lines "")
  set(build_lines "")
  set(test_lines "")
  set(workflow_lines "")
  foreach(row IN LISTS target_rows)
    read_target_row("${row}")
    row_presets()
  endforeach()
  set(text "{\n  \"version\": 6,\n  \"include\": [\"base.json\"],\n")
  foreach(kind IN ITEMS configure build test workflow)
    list(JOIN ${kind}_lines ",\n    " lines)
    string(APPEND text "  \"${kind}Presets\": [\n    ${lines}\n  ]")
    if(NOT kind STREQUAL "workflow")
      string(APPEND text ",")
    endif()
    string(APPEND text "\n")
  endforeach()
  string(APPEND text "}\n")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The README's lines for the machines: its table, a row each, and the
# command lines that install what their workflows need, in order, on the
# builder whose row of builders.txt was read last. A ; in a line is the
# character 1 here, as a CMake list would split the line there.
string(ASCII 1 semicolon)
function(readme_lines table_var install_var)
  set(table "| workflow | machine | runs here under | needs at most | packages |" "|---|---|---|---|---|")
  set(cross "")
  set(musl "")
  set(windows_lines "")
  set(wasi_lines "")
  foreach(row IN LISTS target_rows)
    read_target_row("${row}")
    target_packages(files "${version}")
    list(TRANSFORM files REPLACE "^(.+)$" "`\\1`")
    list(JOIN files ", " files)
    if(row_toolchain STREQUAL "linux-cross")
      set(under "`qemu-${row_cpu}`")
      list(APPEND cross "${row_compiler}")
    elseif(row_toolchain STREQUAL "mingw-w64")
      # 64-bit Windows runs under wine64, 32-bit under wine32's loader, as
      # cmake/toolchains/mingw-w64.cmake has them.
      if(row_gnu_type MATCHES "^x86_64-")
        set(under "`wine64`")
        list(APPEND windows_lines "apt-get install ${row_compiler} wine64")
      else()
        set(under "`wine` (wine32)")
        list(APPEND windows_lines "apt-get install ${row_compiler} wine32")
      endif()
    elseif(row_toolchain STREQUAL "wasi")
      # The module's tests need wabt's wasm-objdump, and a browser.
      set(under "`node`, `chromium`")
      builder_packages(compilers "${row_compiler}")
      list(APPEND wasi_lines "apt-get install ${compilers} wabt chromium")
    else()
      set(under "—")
    endif()
    static_runtime(runtime)
    if(NOT row_static STREQUAL - AND runtime STREQUAL "musl" AND NOT row_toolchain STREQUAL "native")
      list(APPEND musl "${row_debian}")
    endif()
    if(row_glibc STREQUAL -)
      set(libc "`${row_libc}`")
    else()
      set(libc "`GLIBC_${row_glibc}`")
    endif()
    list(APPEND table "| `${row_workflow}` | ${row_what} | ${under} | ${libc} | ${files} |")
  endforeach()
  list(JOIN cross " " cross)
  list(JOIN musl " " arches)
  list(TRANSFORM musl PREPEND "musl-dev:")
  list(JOIN musl " " musl)
  set(install "apt-get install qemu-user ${cross}"
    "for arch in ${arches}${semicolon} do dpkg --add-architecture \"$arch\"${semicolon} done"
    "apt-get update"
    "apt-get install ${musl}"
    ${windows_lines}
    ${wasi_lines})
  set(${table_var} "${table}" PARENT_SCOPE)
  set(${install_var} "${install}" PARENT_SCOPE)
endfunction()

if(mode STREQUAL "presets")
  if(NOT file)
    set(file "${top}/presets/targets.json")
  endif()
  presets_text(text)
  file(WRITE "${file}" "${text}")
  message(STATUS "Wrote ${file}")
elseif(mode STREQUAL "check-presets")
  presets_text(text)
  file(READ "${file}" committed)
  if(NOT committed STREQUAL text)
    # Which machines differ: a row's presets each hold its workflow's name.
    set(named "")
    foreach(row IN LISTS target_rows)
      read_target_row("${row}")
      set(configure_lines "")
      set(build_lines "")
      set(test_lines "")
      set(workflow_lines "")
      row_presets()
      foreach(line IN LISTS configure_lines build_lines test_lines workflow_lines)
        string(FIND "${committed}" "${line}" at)
        if(at EQUAL -1)
          list(APPEND named "${row_target} (${row_workflow})")
          break()
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES named)
    if(NOT named)
      set(named "none of its rows, but the presets of a machine it does not have, or their order")
    endif()
    list(JOIN named ", " named)
    message(FATAL_ERROR "${file} is not what targets.txt makes, for ${named}: "
      "cmake -P cmake/scripts/machines.cmake -- presets")
  endif()
elseif(mode STREQUAL "install" OR mode STREQUAL "table")
  this_builder()
  readme_lines(table install)
  foreach(line IN LISTS ${mode})
    string(REPLACE "${semicolon}" ";" line "${line}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${line}")
  endforeach()
elseif(mode STREQUAL "check-readme")
  # Every builder's install lines.
  set(every_install "")
  foreach(builder_row IN LISTS builder_rows)
    read_builder_row("${builder_row}")
    readme_lines(table install)
    list(APPEND every_install ${install})
  endforeach()
  list(REMOVE_DUPLICATES every_install)
  set(install ${every_install})
  # The README's lines, those that end in a backslash joined to the next.
  file(READ "${file}" readme)
  string(REGEX REPLACE "\\\\\n *" "" readme "${readme}")
  string(REPLACE ";" "${semicolon}" readme "${readme}")
  string(REPLACE "\n" ";" readme "${readme}")
  set(wrong "")
  foreach(line IN LISTS table install)
    list(FIND readme "${line}" at)
    if(at EQUAL -1)
      list(APPEND wrong "${line}")
    endif()
  endforeach()
  # And no row of a machine that targets.txt does not have.
  list(FILTER readme INCLUDE REGEX "^\\| `[^`]+` \\| .* \\| .* \\| .* \\| .*`.* \\|$")
  foreach(line IN LISTS readme)
    list(FIND table "${line}" at)
    if(at EQUAL -1)
      list(APPEND wrong "(not a row of targets.txt) ${line}")
    endif()
  endforeach()
  if(wrong)
    list(JOIN wrong "\n  " wrong)
    string(REPLACE "${semicolon}" ";" wrong "${wrong}")
    message(FATAL_ERROR "${file} does not say what targets.txt says; it needs these lines, "
      "as they are:\n  ${wrong}")
  endif()
elseif(mode STREQUAL "column")
  if(NOT file IN_LIST target_columns)
    message(FATAL_ERROR "targets.txt has no column '${file}': ${target_columns}")
  endif()
  foreach(row IN LISTS target_rows)
    read_target_row("${row}")
    if(NOT row_${file} STREQUAL -)
      execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${row_${file}}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "machines.cmake: no such mode '${mode}'")
endif()
