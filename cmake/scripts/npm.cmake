# cpack runs this for a WebAssembly build once it has packed the archive, to
# make the npm package hallo-wasi-VERSION.tgz, with a SHA-256 file beside it:
# the module and its runner as the install rule installs them, the package's
# manifest (wasm/package.json.in, filled in as CPACK_HALLO_PACKAGE_JSON),
# README.md and LICENSE. npm pack gives every entry one time and root as its
# owner, but keeps each file's mode as it finds it: the staged files get the
# packages' modes first. cmake/scripts/pack.cmake gives npm's path as
# CPACK_HALLO_NPM.
include("${CMAKE_CURRENT_LIST_DIR}/../reproducible.cmake")
set(stage "${CPACK_TOPLEVEL_DIRECTORY}/npm")
set(installed "${CPACK_TOPLEVEL_DIRECTORY}/npm-installed")
file(REMOVE_RECURSE "${stage}" "${installed}")
include("${CMAKE_CURRENT_LIST_DIR}/../install-build.cmake")
install_build("${installed}" /)
file(MAKE_DIRECTORY "${stage}")
foreach(file IN ITEMS hallo.wasm hallo-wasi.cjs wasi-runner.cjs)
  file(COPY "${installed}/bin/${file}" DESTINATION "${stage}")
endforeach()
foreach(file IN ITEMS README.md LICENSE)
  file(COPY_FILE "${CPACK_HALLO_SOURCE_DIR}/${file}" "${stage}/${file}")
endforeach()
file(COPY_FILE "${CPACK_HALLO_PACKAGE_JSON}" "${stage}/package.json")
reproducible_tree("${stage}" "$ENV{SOURCE_DATE_EPOCH}")
# npm's cache is the pack's own, whatever HOME is.
execute_process(
  COMMAND "${CPACK_HALLO_NPM}" pack --silent --cache "${CPACK_TOPLEVEL_DIRECTORY}/npm-cache"
    --pack-destination "${CPACK_PACKAGE_DIRECTORY}"
  WORKING_DIRECTORY "${stage}"
  OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)
include("${CMAKE_CURRENT_LIST_DIR}/../sha256-file.cmake")
write_sha256("${CPACK_PACKAGE_DIRECTORY}/${CPACK_HALLO_NPM_FILE}")
