triform_bench(bench_scene
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_bench.cpp
  DEPS triform_scene triform_physics triform_render triform_nav)
