# Preference store tests; included from tests/CMakeLists.txt after the test executables exist.
include(GoogleTest)

# Child process that the crash-safety test starts and kills.
add_executable(greasepaint_pref_writer ${CMAKE_CURRENT_LIST_DIR}/pref_writer_main.cpp)
target_link_libraries(greasepaint_pref_writer PRIVATE greasepaint_engine)

set(PREF_STORE_TEST ${CMAKE_CURRENT_LIST_DIR}/PrefStoreTest.cpp)
set(PREF_STORE_TEST_TARGET "")
if(TARGET engine_tests)
  get_target_property(ENGINE_TEST_SOURCES_ engine_tests SOURCES)
  if(PREF_STORE_TEST IN_LIST ENGINE_TEST_SOURCES_)
    set(PREF_STORE_TEST_TARGET engine_tests)  # already compiled into the layer's test binary
  endif()
endif()
if(NOT PREF_STORE_TEST_TARGET)
  set(PREF_STORE_TEST_TARGET greasepaint_prefs_test)
  add_executable(greasepaint_prefs_test ${PREF_STORE_TEST})
  target_link_libraries(greasepaint_prefs_test PRIVATE greasepaint_engine GTest::gtest_main)
  gtest_discover_tests(greasepaint_prefs_test)
endif()
target_compile_definitions(${PREF_STORE_TEST_TARGET}
  PRIVATE GREASEPAINT_PREF_WRITER="$<TARGET_FILE:greasepaint_pref_writer>")
add_dependencies(${PREF_STORE_TEST_TARGET} greasepaint_pref_writer)
