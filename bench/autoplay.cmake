# The bot playing the shipped levels headless; its counter is the real-time factor.
triform_bench(bench_autoplay
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/autoplay_bench.cpp
  DEPS triform_app)
