# The whole game with the bot playing, with every frame's heap allocations counted at malloc.
triform_bench(bench_gameplay_alloc
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gameplay_alloc.cpp
  DEPS triform_app)
triform_bench_count_allocations(bench_gameplay_alloc)
