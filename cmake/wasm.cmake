# What a WebAssembly build has besides the module: the runner that starts it
# under Node (wasm/wasi-runner.cjs, and the command hallo-wasi.cjs made from
# it), and the page that
# runs it in a browser (wasm/web/), whose script is bundled at build time
# with the WASI shim it imports, so that the page fetches nothing but itself
# and the module. The shim, and esbuild that bundles it, come from npm at the
# versions that wasm/web/package-lock.json pins, into a cache of the build's
# own, whatever HOME is; so does playwright-core, with which the tests drive
# a browser. All are installed beside the program, each file a component of
# its own.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/write-changed.cmake")

# The program prints integers only: wasi-libc's printf without floating
# point, whose library goes before libc.a on the link, takes that much less
# for Node to compile on every run. A %f in a format would trap, with
# wasi-libc's own message.
target_link_libraries(hallo PRIVATE c-printscan-no-floating-point)

# The release module is binaryen's wasm-opt -Oz of the one that wasm-ld
# links, which is kept beside it as hallo.linked.wasm for the tests to check
# alike: a third of the functions, and that much less for Node to compile on
# every run. The link's output is moved aside first, so that a wasm-opt that
# fails leaves no hallo.wasm, and the next build links again. wasm-opt
# writes no name section unless asked (-g). Debian 13's wasm-ld keeps its
# target_features section through --strip-all, which tells wasm-opt what the
# module may use and is then left out, as the module needs no custom
# section: that pass is named first, as wasm-opt runs its passes in the
# order given, and after -Oz it makes other bytes. The module's bytes depend
# on nothing but wasm-ld's module and wasm-opt's version.
set(HALLO_LINKED_MODULE "${PROJECT_BINARY_DIR}/hallo.linked.wasm")
list(JOIN HALLO_STRIPPED_CONFIGS "," optimised)
add_custom_command(TARGET hallo POST_BUILD
  COMMAND "$<$<CONFIG:${optimised}>:${CMAKE_COMMAND};-E;rename;$<TARGET_FILE:hallo>;${HALLO_LINKED_MODULE}>"
  COMMAND "$<$<CONFIG:${optimised}>:${WASM_OPT};--strip-target-features;-Oz;${HALLO_LINKED_MODULE};-o;$<TARGET_FILE:hallo>>"
  COMMAND_EXPAND_LISTS
  VERBATIM)
require_programs("The WebAssembly page" PROGRAMS NPM npm npm)

set(HALLO_WEB "${PROJECT_BINARY_DIR}/web")
set(web_source "${PROJECT_SOURCE_DIR}/wasm/web")
file(MAKE_DIRECTORY "${HALLO_WEB}")
add_custom_command(
  OUTPUT "${HALLO_WEB}/node_modules/.package-lock.json"
  COMMAND "${CMAKE_COMMAND}" -E copy "${web_source}/package.json" "${web_source}/package-lock.json"
    "${HALLO_WEB}/"
  COMMAND "${NPM}" ci --ignore-scripts --no-audit --no-fund --loglevel=error --cache npm-cache
  DEPENDS "${web_source}/package.json" "${web_source}/package-lock.json"
  WORKING_DIRECTORY "${HALLO_WEB}"
  COMMENT "npm ci: the page's shim and bundler, and the tests' browser driver, as pinned"
  VERBATIM)
# esbuild names the bundled files in comments, relative to its folder.
add_custom_command(
  OUTPUT "${HALLO_WEB}/hallo-page.js"
  COMMAND "${CMAKE_COMMAND}" -E copy "${web_source}/main.js" "${HALLO_WEB}/main.js"
  COMMAND "${HALLO_WEB}/node_modules/.bin/esbuild" main.js --bundle --format=esm
    --log-level=warning --outfile=hallo-page.js
  DEPENDS "${web_source}/main.js" "${HALLO_WEB}/node_modules/.package-lock.json"
  WORKING_DIRECTORY "${HALLO_WEB}"
  VERBATIM)
add_custom_target(page ALL DEPENDS "${HALLO_WEB}/hallo-page.js")

# hallo-wasi.cjs is the runner with its module fixed to hallo.wasm beside it,
# one file, as a require() of the runner from a second one costs each run
# some 2 % of Node's own start. It is written beside the module, where it
# runs as installed (the benchmark runs it there): as the runner's text, with
# nothing in it replaced but that line, and only when that text changes.
file(READ wasm/wasi-runner.cjs runner)
string(REPLACE "\nconst COMMAND = '';\n" "\nconst COMMAND = 'hallo';\n" command "${runner}")
if(command STREQUAL runner)
  message(FATAL_ERROR "wasm/wasi-runner.cjs has no line \"const COMMAND = '';\" to set")
endif()
write_changed("${PROJECT_BINARY_DIR}/hallo-wasi.cjs" "${command}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS wasm/wasi-runner.cjs)
install(PROGRAMS "${PROJECT_BINARY_DIR}/hallo-wasi.cjs" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runner)
install(FILES wasm/wasi-runner.cjs DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runner-library)
set(page "${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/web")
install(FILES wasm/web/index.html DESTINATION "${page}" COMPONENT page)
install(FILES "${HALLO_WEB}/hallo-page.js" DESTINATION "${page}" COMPONENT page-script)
install(FILES "$<TARGET_FILE:hallo>" DESTINATION "${page}" COMPONENT page-module)
