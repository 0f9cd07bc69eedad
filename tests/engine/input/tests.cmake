# Device input tests; included from tests/CMakeLists.txt after the test executables exist.
# The device-mapping test pushes SDL events and attaches a virtual gamepad, so it needs SDL.
if(TARGET engine_tests)
  target_link_libraries(engine_tests PRIVATE SDL2::SDL2)
endif()
