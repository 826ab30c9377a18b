# triform_library(NAME SOURCES... [DEPS libs...])
# One static library per engine folder and per game subsystem. Include paths are from the
# repository root: #include "engine/core/game_object.h".
function(triform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${TRIFORM_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE triform_warnings)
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
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# triform_bench(NAME SOURCES... DEPS libs...): a Google Benchmark program, built, never run by ctest.
function(triform_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark triform_warnings)
  target_compile_definitions(${name} PRIVATE
    TRIFORM_CONTENT_DIR="${TRIFORM_CONTENT_DIR}" TRIFORM_FIXTURES_DIR="${TRIFORM_FIXTURES_DIR}")
endfunction()
