# Preference store tests; included from tests/CMakeLists.txt.
include(GoogleTest)

# Child process that the crash-safety test starts and kills.
add_executable(greasepaint_pref_writer ${CMAKE_CURRENT_LIST_DIR}/pref_writer_main.cpp)
target_link_libraries(greasepaint_pref_writer PRIVATE greasepaint_engine)

add_executable(greasepaint_prefs_test ${CMAKE_CURRENT_LIST_DIR}/PrefStoreTest.cpp)
target_link_libraries(greasepaint_prefs_test PRIVATE greasepaint_engine GTest::gtest_main)
target_compile_definitions(greasepaint_prefs_test
  PRIVATE GREASEPAINT_PREF_WRITER="$<TARGET_FILE:greasepaint_pref_writer>")
add_dependencies(greasepaint_prefs_test greasepaint_pref_writer)
gtest_discover_tests(greasepaint_prefs_test)
