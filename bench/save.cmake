triform_bench(bench_save
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_bench.cpp
  DEPS triform_save)
