# A fresh build on a two-core machine must leave CI time to run the tests. What pays, measured on
# a cold build: precompiled headers (the standard library, Qt and GoogleTest are most of what every
# file parses), compiling a library's files in batches (unity build: the shared headers and the
# templates they instantiate are compiled once per batch), and a faster linker.

option(TESSARIN_PCH "Precompile the standard library, Qt and GoogleTest headers" ON)
option(TESSARIN_UNITY "Compile each library's files in batches" ON)
set(TESSARIN_UNITY_BATCH 8 CACHE STRING "Files per batch of a unity build")

set(TESSARIN_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# mold, else lld: both link the test programs in a fraction of the time ld.bfd takes.
include(CheckLinkerFlag)
foreach(linker mold lld)
  check_linker_flag(CXX "-fuse-ld=${linker}" TESSARIN_LINKER_${linker})
  if(TESSARIN_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

if(CMAKE_CXX_COMPILER_LAUNCHER)
  # ccache hashes a precompiled header's own timestamps and the macros it was built with unless
  # told that they do not matter; without this it compiles every such file uncached.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# tessarin_precompile(<target> <header>): <header> is one of cmake/pch/*.h.
function(tessarin_precompile target header)
  if(NOT TESSARIN_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${TESSARIN_PCH_DIR}/${header})
  # GCC before 13 drops the '#pragma GCC diagnostic' state of a header when it is precompiled.
  # libstdc++ silences these three warnings inside <string> with such pragmas (they fire there
  # falsely after inlining), so a precompiled <string> reports them at any file that builds a
  # string. Every other warning stays an error, and the pragmas work again from GCC 13 on.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

# tessarin_unity(<target> [NONE] [SKIP <file>...] [PLAIN <file>...]): compiles the target's files
# in batches (not with NONE). Files in a batch share one translation unit, so two files' helpers in anonymous
# namespaces must not share a name: give the helper a more specific name, or list the file after
# SKIP (paths relative to the folder of the calling CMakeLists.txt). Files after PLAIN also go
# without the precompiled header: Qt's headers define 'slots', 'signals' and 'emit' as macros, so a
# file that names a variable so compiles only without them.
function(tessarin_unity target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NONE" "" "SKIP;PLAIN")
  foreach(file IN LISTS arg_PLAIN)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
  if(NOT TESSARIN_UNITY OR arg_NONE)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TESSARIN_UNITY_BATCH})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes its files, so GCC takes each for a header and warns of every class with
    # linkage built on a helper of its anonymous namespace (a test fixture's test classes are).
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(file IN LISTS arg_SKIP arg_PLAIN)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
