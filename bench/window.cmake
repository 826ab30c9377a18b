triform_bench(bench_window_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_frame_bench.cpp
  DEPS triform_app triform_window)
