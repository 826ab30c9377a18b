# A fighting level's frame with the game's combat components, against the same frame with only
# the engine's parts (physics and the nav crowd); the ratio is printed at the end.
triform_bench(bench_combat
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/combat_frame.cpp
  DEPS triform_game)
