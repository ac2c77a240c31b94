# The program: the two modules, the options every program of the project
# gets, hallo and its static twin hallo-static, and the install rule.

# Warnings and language level shared by every target of the project.
add_library(hallo_options INTERFACE)
target_compile_features(hallo_options INTERFACE cxx_std_17)
target_compile_options(hallo_options INTERFACE
  "$<IF:$<CXX_COMPILER_ID:MSVC>,/W4,-Wall;-Wextra;-Wpedantic>")
# The program throws and catches nothing. Without exception tables nothing
# names the unwinder: on ARM every C++ function's unwind entry would name its
# personality routine, and so make the program load libgcc_s.so.1.
target_compile_options(hallo_options INTERFACE "$<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-fno-exceptions>")

# A sanitized build (the sanitize preset): AddressSanitizer and UBSan in
# every object and program, and the first report ends the program, as a
# finding that the run goes on past is easily missed.
option(HALLO_SANITIZE "Build with AddressSanitizer and UBSan, stopping at the first report" OFF)
if(HALLO_SANITIZE)
  set(sanitizers -fsanitize=address,undefined)
  target_compile_options(hallo_options INTERFACE ${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(hallo_options INTERFACE ${sanitizers})
endif()

# The result function, compiled on its own: main.cpp reaches foo only through
# the linker.
add_library(a OBJECT a.cpp a.h)
target_include_directories(a INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(a PRIVATE hallo_options)

# What every program of the project gets, the dynamic one and the static one
# alike: the report's module, main.cpp, linked with the result function's.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:--as-needed" HALLO_LINKER_AS_NEEDED)
check_linker_flag(CXX "LINKER:--strip-all" HALLO_LINKER_STRIP_ALL)
# (wasm-ld takes -z and its values, and warns that it knows none of them.)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
  check_linker_flag(CXX "LINKER:-z,relro,-z,now" HALLO_LINKER_RELRO_NOW)
endif()
set(HALLO_STRIPPED_CONFIGS Release MinSizeRel)
list(JOIN HALLO_STRIPPED_CONFIGS "," stripped)
# hallo_link_as_shipped(TARGET): what every program that the project ships
# is linked with, as what a user runs.
function(hallo_link_as_shipped target)
  # A program uses nothing of the C++ runtime, so it should not load it:
  # clang++ links libstdc++ unconditionally unless the linker drops unused
  # libraries.
  if(HALLO_LINKER_AS_NEEDED)
    target_link_options(${target} PRIVATE "LINKER:--as-needed")
  endif()

  # What a user runs carries no symbol table and no debugging sections
  # (MinGW's C runtime alone brings some 100 KB of them), nor, on ELF, the
  # .comment that names the compilers of every object linked, as Debian's
  # own tools strip it.
  if(HALLO_LINKER_STRIP_ALL)
    target_link_options(${target} PRIVATE "$<$<CONFIG:${stripped}>:LINKER:--strip-all>")
  endif()
  if(NOT WIN32 AND CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "$<$<CONFIG:${stripped}>:${CMAKE_OBJCOPY};--remove-section=.comment;$<TARGET_FILE:${target}>>"
      COMMAND_EXPAND_LISTS
      VERBATIM)
  endif()

  # The global offset table is read-only before main runs (full RELRO), as
  # Debian's hardening asks.
  if(HALLO_LINKER_RELRO_NOW)
    target_link_options(${target} PRIVATE "LINKER:-z,relro,-z,now")
  endif()
endfunction()

# hallo_program(TARGET [SOURCE...]): the program, or, given its SOURCEs, a
# program that is built as it is (the benchmark's C reference).
function(hallo_program target)
  if(ARGN)
    add_executable(${target} ${ARGN})
    target_link_libraries(${target} PRIVATE hallo_options)
  else()
    # a's object goes to the linker after main's, as a library would: in
    # that order whatever the generator, as the order is the program's
    # layout (Ninja would put a linked object library's objects first, Make
    # last).
    add_executable(${target} main.cpp)
    target_link_libraries(${target} PRIVATE hallo_options "$<TARGET_OBJECTS:a>")
    target_include_directories(${target} PRIVATE "$<TARGET_PROPERTY:a,INTERFACE_INCLUDE_DIRECTORIES>")
    add_dependencies(${target} a)
  endif()
  # At the top of the build folder whatever the generator, where the README,
  # the image and the benchmark find it: a multi-config generator would put
  # it in a folder of its configuration, unless the folder is a generator
  # expression.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "$<1:${PROJECT_BINARY_DIR}>")
  # The report comes from the C library's own puts and printf, whatever
  # flags the builder gives (Debian's packaging flags and Ubuntu's compiler
  # define _FORTIFY_SOURCE): glibc would swap printf for __printf_chk, which
  # checks nothing that a constant format can get wrong. Target options come
  # after CXXFLAGS on the command line, so this has the last word.
  # Fedora's flags define it as -Wp,-D_FORTIFY_SOURCE=3, which goes to the
  # preprocessor past the compiler's own -U: the -U goes there too.
  target_compile_options(${target} PRIVATE
    "$<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-U_FORTIFY_SOURCE;-Wp,-U_FORTIFY_SOURCE>")

  hallo_link_as_shipped(${target})

  # MinGW's headers replace printf with MinGW's own in C++; 0 keeps the one
  # that msvcrt.dll exports, the runtime the program is specified against.
  # The PE header's time stamp stays zero, so that the executable does not
  # depend on when it was linked.
  if(MINGW)
    target_compile_definitions(${target} PRIVATE __USE_MINGW_ANSI_STDIO=0)
    target_link_options(${target} PRIVATE "LINKER:--no-insert-timestamp")
  endif()
endfunction()

hallo_program(hallo)

# libgcc comes in statically: 32-bit MinGW's start-up code would otherwise
# import the unwinder's frame registration from libgcc_s_dw2-1.dll, a DLL that
# Windows does not have, though no program here unwinds anything.
if(MINGW)
  target_link_options(hallo_options INTERFACE -static-libgcc)
endif()

# What the machine's link needs: its row's ld column, whose comment in
# targets.txt says why.
if(HALLO_ROW_LD AND NOT HALLO_ROW_LD STREQUAL -)
  target_link_options(hallo_options INTERFACE "LINKER:${HALLO_ROW_LD}")
endif()

# The release's dynamic program on Linux is linked against Debian 11's glibc,
# the oldest still in wide use, not this machine's, so that it runs on every
# glibc from 2.31 on (cmake/sysroot.cmake); the static one, the tests' own
# programs and a distribution's build (which takes its own C library, with
# -DHALLO_SYSROOT=OFF) are not.
option(HALLO_SYSROOT "Link hallo against Debian 11's C library, fetched by cmake/scripts/fetch-sysroots.cmake" OFF)
if(HALLO_SYSROOT AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include("${CMAKE_CURRENT_LIST_DIR}/sysroot.cmake")
endif()
# link_dynamically(TARGET) links a program of this build against the C
# library that the release's dynamic program is linked against.
function(link_dynamically target)
  if(HALLO_SYSROOT AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    link_against_sysroot(${target})
  endif()
endfunction()
link_dynamically(hallo)

# The dynamic program is position-independent, as Debian's hardening asks of
# every program, also where the compiler makes none by default (targets.txt).
# The static one is not: -static with -pie makes no static PIE.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set_target_properties(hallo a PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()

# hallo-static: the same program linked with a static C runtime, so that it
# needs no loader and no library, for a bare qemu-user or a container image
# FROM scratch. musl, the smallest, where Debian has it for the target, and
# glibc's own static runtime where it has not. musl's headers replace
# glibc's for main.cpp (a.cpp includes none), and its start files and libc.a
# come first at the link, gcc giving only crtbegin/crtend and libgcc. The
# packages hold the dynamic program alone, as distributions ship it.
# ROW builds it where the machine's row names a static C runtime, as every
# Linux machine's workflow does (presets/base.json).
set(HALLO_STATIC OFF CACHE STRING
  "Also build hallo-static, linked with a static C runtime: ON, OFF, or ROW, where targets.txt names one")
set_property(CACHE HALLO_STATIC PROPERTY STRINGS ON OFF ROW)
set(build_static "${HALLO_STATIC}")
if(build_static STREQUAL "ROW")
  set(build_static OFF)
  if(HALLO_ROW_STATIC AND NOT HALLO_ROW_STATIC STREQUAL -)
    set(build_static ON)
  endif()
endif()
# link_statically(TARGET) links a program of this build with the machine's
# static C runtime, and sets static_libc to the libc.a it is linked with and
# static_runtime to the runtime's name, musl or glibc.
macro(link_statically target)
  if(WIN32 OR NOT HALLO_ROW_STATIC OR HALLO_ROW_STATIC STREQUAL -)
    message(FATAL_ERROR "targets.txt names no static C runtime for ${HALLO_TARGET}: "
      "configure with -DHALLO_STATIC=OFF")
  endif()
  if(NOT HALLO_ROW_STATIC STREQUAL "glibc")
    set(musl "${HALLO_ROW_STATIC}")
    set(package musl-dev)
    set(note "")
    if(CMAKE_CROSSCOMPILING)
      set(package "musl-dev:${HALLO_ROW_DEBIAN}")
      string(CONCAT note ". Debian has it once ${HALLO_ROW_DEBIAN} is one of its "
        "architectures: dpkg --add-architecture ${HALLO_ROW_DEBIAN}, then apt-get update")
    endif()
    require_programs("The static program" NOTE "${note}. To build without it: -DHALLO_STATIC=OFF" FILES
      MUSL_HEADER "/usr/include/${musl}/stdio.h" "${package}"
      MUSL_LIBC "/usr/lib/${musl}/libc.a" "${package}")
    target_compile_options(${target} PRIVATE -nostdinc -isystem "/usr/include/${musl}")
    target_link_options(${target} PRIVATE "-B/usr/lib/${musl}/" "-L/usr/lib/${musl}")
    set(static_libc "${MUSL_LIBC}")
    set(static_runtime musl)
  else()
    ask_compiler(static_libc -print-file-name=libc.a)
    file(REAL_PATH "${static_libc}" static_libc)
    set(static_runtime glibc)
  endif()
  target_link_options(${target} PRIVATE -static)
endmacro()
if(build_static)
  hallo_program(hallo-static)
  link_statically(hallo-static)
  # The static program holds its C runtime, whose copyright notice goes with
  # it (into the container image): the one of the Debian package that has
  # the libc.a it is linked with, kept as static-runtime/NAME/copyright.
  require_programs("The static program's notices" PROGRAMS DPKG_QUERY dpkg-query dpkg)
  execute_process(
    COMMAND "${DPKG_QUERY}" --search "${static_libc}"
    OUTPUT_VARIABLE owner
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "^([^:,]+)(:[^:,]+)?(, [^:]+)*: .*$" "\\1" owner "${owner}")
  configure_file("/usr/share/doc/${owner}/copyright"
    "${PROJECT_BINARY_DIR}/static-runtime/${static_runtime}/copyright" COPYONLY)
endif()

# Each installed file is a component of its own, and no two share a folder:
# CPack packs components in name order, but the entries of a folder in
# whatever order the file system lists them, which differs from one to
# another. README.md and LICENSE sit at the top of a package, and only there.
include(GNUInstallDirs)
install(TARGETS hallo COMPONENT program)
install(FILES README.md DESTINATION . COMPONENT readme EXCLUDE_FROM_ALL)
install(FILES LICENSE DESTINATION . COMPONENT license EXCLUDE_FROM_ALL)
