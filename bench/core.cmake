# The engine core's frame against plain C++ loops, with a heap allocation count per frame, counted
# at malloc (the engine's direct mallocs, such as the routine frame pool, included).
triform_bench(bench_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp
  DEPS triform_core)
triform_bench_count_allocations(bench_core)
