# Physics and navigation: the raw layers on their own, and a crowded frame through the engine
# against the bare libraries (the ratio is printed at the end of bench_physics).
triform_bench(bench_physics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics_frame.cpp
  DEPS triform_physics triform_nav triform_recast)

triform_bench(bench_physics_layers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics_layers.cpp
  DEPS triform_physics triform_nav benchmark::benchmark_main)

# Level geometry at rest and a scene's teardown, against their targets.
triform_bench(bench_physics_static
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics_static.cpp
  DEPS triform_physics)
