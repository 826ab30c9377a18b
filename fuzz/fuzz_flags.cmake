# Included by the top-level CMakeLists.txt with -DTRIFORM_FUZZ=ON, before any target is made:
# everything is built with clang's coverage for libFuzzer, and with AddressSanitizer and
# UndefinedBehaviorSanitizer so that a bad read or an overflow stops the fuzzer at once.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TRIFORM_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
set(TRIFORM_FUZZ_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the fuzz build")
# -O1 is quick to build and runs the targets a few times faster than -O0, which builds in less
# than half the time: CI's few seconds a target take -O0 (scripts/fuzz, TRIFORM_FUZZ_OPTIMIZATION).
set(TRIFORM_FUZZ_OPTIMIZATION "-O1" CACHE STRING "Optimisation of the fuzz build")
# clang 14's check of indirect calls' function types cannot compile the routines (coroutines)
# together with the fuzzer's counters ("Cannot represent a difference across sections").
add_compile_options(-fsanitize=fuzzer-no-link,${TRIFORM_FUZZ_SANITIZERS} -fno-sanitize=function
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                    # With line numbers in the reports.
                    ${TRIFORM_FUZZ_OPTIMIZATION} -gline-tables-only)
add_link_options(-fsanitize=${TRIFORM_FUZZ_SANITIZERS})
