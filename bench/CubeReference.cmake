# greasepaint_cube_reference (bench/CubeReference.cpp): the fixed SDL2 + OpenGL load that
# bench/perf-table.py measures beside the game. One file on SDL2 alone, so it is built with every
# desktop build; included from the top-level CMakeLists.txt.
add_executable(greasepaint_cube_reference ${CMAKE_CURRENT_LIST_DIR}/CubeReference.cpp)
target_link_libraries(greasepaint_cube_reference PRIVATE SDL2::SDL2)

# libgreasepaint_swap_clock.so (bench/SwapClock.cpp): preloaded into a windowed run, it writes
# the time each frame was shown, for bench/perf-table.py's frames after a loading screen.
add_library(greasepaint_swap_clock SHARED ${CMAKE_CURRENT_LIST_DIR}/SwapClock.cpp)
target_link_libraries(greasepaint_swap_clock PRIVATE ${CMAKE_DL_LIBS})
