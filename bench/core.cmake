# The engine core's frame against plain C++ loops, with a heap allocation count per frame. The
# malloc wrap lets the counter see the engine's direct mallocs (the routine frame pool) as well.
triform_bench(bench_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp
  DEPS triform_core)
target_compile_definitions(bench_core PRIVATE TRIFORM_BENCH_WRAP_MALLOC)
target_link_options(bench_core PRIVATE -Wl,--wrap=malloc)
