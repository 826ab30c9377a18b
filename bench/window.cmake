triform_bench(bench_window_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_frame_bench.cpp
  DEPS triform_app triform_window)
# The UI is painted with the window's own font, as in `play`.
target_compile_definitions(bench_window_frame PRIVATE
  TRIFORM_UI_FONT="/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
