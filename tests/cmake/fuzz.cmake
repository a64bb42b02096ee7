# A bounded libFuzzer run of every fuzz target (own clang build in build/fuzz); skipped without clang.
# The time limit covers a cold clang build of the engine as well as the fuzzing itself.
add_test(NAME fuzz_targets COMMAND bash ${PROJECT_SOURCE_DIR}/tests/fuzz/run)
set_tests_properties(fuzz_targets PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
                     ENVIRONMENT "REEF_FUZZ_BUILD_DIR=${PROJECT_BINARY_DIR}/../fuzz")
