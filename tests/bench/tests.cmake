# The measuring kit of bench/: the cube reference program and bench/perf-table.py's reading of
# the scripts and runs it measures with; included from tests/CMakeLists.txt. A test that needs a
# window skips (exit 77, shown as skipped by ctest) where there is no display and no xvfb-run.
set(bench_tests ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME Bench.TheCubeReferenceOpensItsWindowAndPrintsItsLine
         COMMAND bash ${bench_tests}/cube-reference.sh $<TARGET_FILE:greasepaint_cube_reference>)
add_test(NAME Bench.ThePerfTableReadsWhatItsScriptsAndTheGamePrint
         COMMAND python3 ${bench_tests}/perf_table_test.py ${PROJECT_SOURCE_DIR}/bench
                 $<TARGET_FILE:greasepaint> $<TARGET_FILE:greasepaint_swap_clock>)
set_tests_properties(Bench.TheCubeReferenceOpensItsWindowAndPrintsItsLine
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
set_tests_properties(Bench.ThePerfTableReadsWhatItsScriptsAndTheGamePrint PROPERTIES TIMEOUT 300)
if(GREASEPAINT_SANITIZE)
  # Under the sanitizers the system libraries' own allocations left at exit (SDL's D-Bus
  # connection) are not the program's leaks, and no library can be preloaded ahead of the
  # sanitizer's runtime: the swap clock's run is left to the plain build.
  set_tests_properties(Bench.TheCubeReferenceOpensItsWindowAndPrintsItsLine
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  set_tests_properties(Bench.ThePerfTableReadsWhatItsScriptsAndTheGamePrint
                       PROPERTIES ENVIRONMENT "GREASEPAINT_SANITIZED=1")
endif()
