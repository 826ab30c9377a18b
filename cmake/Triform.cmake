# Build speed. A full build (CI's, a fresh clone's) spends most of its time reading the same
# standard, JSON and GoogleTest headers again for every source file, so:
# - each library and program compiles its sources in batches, one translation unit a batch
#   (TRIFORM_UNITY_BUILD; a name at file scope must then be unique within its target, anonymous
#   namespaces included);
# - the test programs share one precompiled header of the outside headers they all read
#   (TRIFORM_PRECOMPILE_HEADERS). The libraries have none: there the batches already read each
#   header only a few times, and g++ 12 at -O3 gives false -Warray-bounds warnings in
#   std::string with one.
option(TRIFORM_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(TRIFORM_UNITY_BATCH_SIZE 8 CACHE STRING "Sources in one unity batch")
option(TRIFORM_PRECOMPILE_HEADERS "Precompile the outside headers the test programs include" ON)
# A Release's test programs (not the libraries they test, nor the game) are optimised less:
# their code runs once and -O3 spends most of their compile time.
set(TRIFORM_TEST_RELEASE_OPTIMIZATION "-O1" CACHE STRING
  "Optimisation of the test programs' own sources in a Release")
set(_triform_test_optimization "$<$<CONFIG:Release>:${TRIFORM_TEST_RELEASE_OPTIMIZATION}>")

# The headers of the test programs' precompiled header (with GoogleTest's): the standard
# library's most used parts and nlohmann's JSON, which the engine's headers pull in nearly
# everywhere.
set(TRIFORM_PCH_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <optional> <set> <sstream> <string> <string_view>
  <unordered_map> <utility> <variant> <vector> <nlohmann/json.hpp>)

# The build-speed settings of one target. PCH is the name of a target whose precompiled header
# this one uses (made by _triform_pch_target), or empty.
function(_triform_speed target pch)
  if(TRIFORM_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TRIFORM_UNITY_BATCH_SIZE})
    # g++ warns of a class with a member whose type is in an anonymous namespace when the class
    # is not in the main file, which in a batch every source but the first is not.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(TRIFORM_PRECOMPILE_HEADERS AND pch)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# _triform_pch_target(NAME HEADERS... DEPS libs... [DEFINITIONS defs...] [OPTIONS opts...]): an
# object library that only compiles a precompiled header for the targets that reuse it. It must
# see the same compile options as they do, so it takes their warnings, definitions, options and
# libraries.
function(_triform_pch_target name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS;DEFINITIONS;OPTIONS" ${ARGN})
  if(NOT TRIFORM_PRECOMPILE_HEADERS)
    return()
  endif()
  set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${stub}" CONTENT "// The precompiled header's own translation unit.\n")
  add_library(${name} OBJECT "${stub}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} triform_warnings)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  if(TRIFORM_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# triform_library(NAME SOURCES... [DEPS libs...])
# One static library per engine folder and per game subsystem. Include paths are from the
# repository root: #include "engine/core/game_object.h".
function(triform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${TRIFORM_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE triform_warnings)
  _triform_speed(${name} "")
endfunction()

# triform_test(NAME SOURCES... DEPS libs...): a GoogleTest program registered with ctest.
# NAME is test_ and the folder's path below tests/ with / as _ (tests/engine/nav: test_engine_nav);
# a folder with several programs adds a word to each (test_engine_nav_agents).
function(triform_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock
                                        triform_warnings)
  target_compile_definitions(${name} PRIVATE
    TRIFORM_CONTENT_DIR="${TRIFORM_CONTENT_DIR}" TRIFORM_FIXTURES_DIR="${TRIFORM_FIXTURES_DIR}"
    TRIFORM_SOURCE_DIR="${TRIFORM_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${_triform_test_optimization})
  _triform_speed(${name} triform_test_pch)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# triform_bench(NAME SOURCES... DEPS libs...): a Google Benchmark program, built, never run by ctest.
function(triform_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark triform_warnings)
  target_compile_definitions(${name} PRIVATE
    TRIFORM_CONTENT_DIR="${TRIFORM_CONTENT_DIR}" TRIFORM_FIXTURES_DIR="${TRIFORM_FIXTURES_DIR}")
  _triform_speed(${name} "")
endfunction()
