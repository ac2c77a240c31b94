# The check before a release: the source tarball that the source workflow
# put into PACKAGES, unpacked as a user unpacks it, builds every package
# again, and each is the same bytes as PACKAGES holds:
#
#   cmake -DPACKAGES=... -DWORK=... -DTARBALL=hallo-VERSION.tar.gz
#         -DIMAGE=hallo-VERSION-oci.tar -P distcheck.cmake
#
# The tarball is unpacked into WORK (what an earlier run left there goes
# first), and its tree is made read-only but for its build/, where its
# presets build and pack; there every package workflow, one for each row of
# targets.txt as package_workflows prints them, and then the image, run side
# by side (the tarball's own cmake/scripts/workflows.sh). Every file that they pack must
# be in PACKAGES, byte for byte, and every release file of theirs that is
# there must have been made; every file that differs, is missing or is not
# made is named. The tree outside build/ must be as unpacked, which holds
# for root too, whom modes do not stop.
#
# HALLO_DISTCHECK_WORKFLOWS in the environment, where set, names the
# workflows to run instead, some of those (spaces or semicolons between),
# for a quicker check of the machines at hand. Nothing may be signed: with
# HALLO_SIGNING_KEY or HALLO_AUTHENTICODE_CERT set it stops at once.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../targets.cmake")
foreach(variable IN ITEMS PACKAGES WORK TARBALL IMAGE)
  if(NOT ${variable})
    message(FATAL_ERROR "distcheck.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT TARBALL MATCHES "^(.+)\\.tar\\.gz$")
  message(FATAL_ERROR "The source tarball ${TARBALL} is no .tar.gz")
endif()
set(top "${CMAKE_MATCH_1}")
if(NOT top MATCHES "-([0-9][0-9.]*)$")
  message(FATAL_ERROR "The source tarball ${TARBALL} names no version")
endif()
set(version "${CMAKE_MATCH_1}")

# Every workflow that the tarball is to make its packages with, and the
# release files that each packs.
set(every "")
foreach(row IN LISTS target_rows)
  read_target_row("${row}")
  list(APPEND every "${row_workflow}")
  release_packages("files_${row_workflow}" "${version}" "${row_target}" "${row_gnu_type}"
    "${row_debian}" "${row_rpm}")
endforeach()
list(APPEND every image)
set(files_image "${IMAGE}")
set(workflows "${every}")
if(DEFINED ENV{HALLO_DISTCHECK_WORKFLOWS})
  string(REGEX REPLACE "[ ;]+" ";" workflows "$ENV{HALLO_DISTCHECK_WORKFLOWS}")
  list(REMOVE_ITEM workflows "")
  list(REMOVE_DUPLICATES workflows)
  if(NOT workflows)
    message(FATAL_ERROR "HALLO_DISTCHECK_WORKFLOWS names no workflow; unset, it runs them all")
  endif()
  set(unknown "${workflows}")
  list(REMOVE_ITEM unknown ${every})
  if(unknown)
    list(JOIN unknown ", " unknown)
    list(JOIN every " " every)
    message(FATAL_ERROR "HALLO_DISTCHECK_WORKFLOWS names ${unknown}, which the distcheck "
      "does not run; it runs some of: ${every}")
  endif()
  # The image gathers the others' programs, after them, as run_workflows has it.
  if(image IN_LIST workflows)
    list(REMOVE_ITEM workflows image)
    list(APPEND workflows image)
  endif()
endif()
set(expected "")
foreach(workflow IN LISTS workflows)
  foreach(file IN LISTS files_${workflow})
    list(APPEND expected "${file}" "${file}.sha256")
  endforeach()
endforeach()
list(JOIN workflows " " named)

# An RPM's signature holds the time it was made, so a signed release is
# never made again byte for byte: the distcheck checks the release before
# it is signed.
foreach(variable IN ITEMS HALLO_SIGNING_KEY HALLO_AUTHENTICODE_CERT)
  if(NOT "$ENV{${variable}}" STREQUAL "")
    message(FATAL_ERROR "The distcheck compares unsigned packages, and ${variable} is set: "
      "run it, and the workflows that fill ${PACKAGES}, before signing, without "
      "HALLO_SIGNING_KEY and HALLO_AUTHENTICODE_CERT")
  endif()
endforeach()

# What it compares against must be there, before anything is built.
if(NOT EXISTS "${PACKAGES}/${TARBALL}")
  message(FATAL_ERROR "${PACKAGES} has no ${TARBALL}, the source tarball that the "
    "distcheck builds from. Run first the workflows whose packages it makes again, and "
    "source, which makes the tarball:\n"
    "  source .ci/workflows.sh && run_workflows ${named} source")
endif()
set(missing "")
set(to_run "")
foreach(workflow IN LISTS workflows)
  foreach(file IN LISTS files_${workflow})
    foreach(file IN ITEMS "${file}" "${file}.sha256")
      if(NOT EXISTS "${PACKAGES}/${file}")
        list(APPEND missing "${file} (${workflow})")
        list(APPEND to_run "${workflow}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES to_run)
  list(JOIN to_run " " to_run)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "${PACKAGES} lacks what the distcheck compares its packages with, "
    "each with the workflow that packs it:\n  ${missing}\n"
    "Run those first: source .ci/workflows.sh && run_workflows ${to_run}")
endif()

# A tree left by an earlier run is read-only where it was interrupted.
if(EXISTS "${WORK}")
  execute_process(COMMAND chmod -R u+w "${WORK}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${WORK}")
endif()
file(MAKE_DIRECTORY "${WORK}")
file(ARCHIVE_EXTRACT INPUT "${PACKAGES}/${TARBALL}" DESTINATION "${WORK}")
set(tree "${WORK}/${top}")
if(NOT IS_DIRECTORY "${tree}/cmake")
  message(FATAL_ERROR "${TARBALL} holds no ${top}/ with the project in it")
endif()
file(STRINGS "${tree}/packaging/source-commit" commit LIMIT_COUNT 1)
message(STATUS "distcheck: ${TARBALL} (${commit}), unpacked read-only in ${tree}: ${named}")

# What the tree holds outside build/: each file's SHA-256, each folder and
# link by its kind.
function(tree_state var)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  list(FILTER entries EXCLUDE REGEX "^build(/|$)")
  list(SORT entries)
  set(state "")
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${tree}/${entry}")
      file(READ_SYMLINK "${tree}/${entry}" to)
      list(APPEND state "${entry} -> ${to}")
    elseif(IS_DIRECTORY "${tree}/${entry}")
      list(APPEND state "${entry}/")
    else()
      file(SHA256 "${tree}/${entry}" sha256)
      list(APPEND state "${entry} ${sha256}")
    endif()
  endforeach()
  set(${var} "${state}" PARENT_SCOPE)
endfunction()
tree_state(unpacked)

# The workflows run as from a shell, not as a part of this build: no make of
# this one hands its jobs or its level down. And as where a user unpacks the
# tarball, in no git checkout: a git that is run finds not the one that
# WORK is in.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
    --unset=GIT_DIR --unset=GIT_WORK_TREE "GIT_CEILING_DIRECTORIES=${WORK}"
    bash "${CMAKE_CURRENT_LIST_DIR}/read-only.sh" "${tree}" build
    bash -c "source cmake/scripts/workflows.sh && run_workflows \"$@\"" distcheck ${workflows}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "distcheck: a workflow failed in ${tree}, from ${TARBALL} (above)")
endif()

set(wrong "")
tree_state(after)
if(NOT after STREQUAL unpacked)
  set(changed "${after}")
  list(REMOVE_ITEM changed ${unpacked})
  set(gone "${unpacked}")
  list(REMOVE_ITEM gone ${after})
  foreach(entry IN LISTS changed)
    string(REGEX REPLACE "( [0-9a-f]+| -> .*)$" "" entry "${entry}")
    list(APPEND wrong "${entry} (outside build/) is written by the workflows")
  endforeach()
  foreach(entry IN LISTS gone)
    string(REGEX REPLACE "( [0-9a-f]+| -> .*)$" "" entry "${entry}")
    if(NOT "${entry} (outside build/) is written by the workflows" IN_LIST wrong)
      list(APPEND wrong "${entry} (outside build/) is removed by the workflows")
    endif()
  endforeach()
endif()

# Every file packed from the tarball, and every release file that its
# workflows pack.
file(GLOB made RELATIVE "${tree}/build/packages" "${tree}/build/packages/*")
set(compared ${made} ${expected})
list(REMOVE_DUPLICATES compared)
list(SORT compared)
set(same 0)
foreach(file IN LISTS compared)
  if(NOT EXISTS "${tree}/build/packages/${file}")
    list(APPEND wrong "${file} is not made from the tarball")
  elseif(NOT EXISTS "${PACKAGES}/${file}")
    list(APPEND wrong "${file} is made from the tarball, and ${PACKAGES} has none")
  else()
    file(SHA256 "${tree}/build/packages/${file}" from_tarball)
    file(SHA256 "${PACKAGES}/${file}" from_packages)
    if(from_tarball STREQUAL from_packages)
      math(EXPR same "${same} + 1")
    else()
      list(APPEND wrong "${file} differs from ${PACKAGES}/${file}")
    endif()
  endif()
endforeach()
if(wrong)
  list(LENGTH wrong count)
  list(JOIN wrong "\n  " wrong)
  message(FATAL_ERROR "distcheck: ${count} of what ${TARBALL} makes is not as it must be:\n"
    "  ${wrong}\n(the tarball's builds are in ${tree}/build)")
endif()
message(STATUS "distcheck: ${same} files packed from ${TARBALL}, by ${named}, are the same "
  "bytes as ${PACKAGES} holds, and the tree outside build/ is as unpacked")
