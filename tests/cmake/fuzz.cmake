# A bounded libFuzzer run of every fuzz target; skipped without clang.
# In the sanitized clang build the targets are part of the build (tests/fuzz, added by
# tests/CMakeLists.txt) and the run starts at once. Any other build gets them from a clang build of its
# own in build/fuzz: that build is a test of its own that takes every core (PROCESSORS), so on a small
# machine it neither starves the tests beside it nor runs oversubscribed. The fuzzing itself runs on
# one core beside the other tests, started first (COST): it is one of the longest single tests.
if(TARGET fuzz_images)
  add_test(NAME fuzz_targets COMMAND bash ${PROJECT_SOURCE_DIR}/tests/fuzz/run)
  set_tests_properties(fuzz_targets PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 COST 9000
                       ENVIRONMENT "REEF_FUZZ_BUILD_DIR=${PROJECT_BINARY_DIR}/fuzz;REEF_FUZZ_PREBUILT=1")
else()
  cmake_host_system_information(RESULT reef_fuzz_build_cores QUERY NUMBER_OF_LOGICAL_CORES)
  set(reef_fuzz_env "REEF_FUZZ_BUILD_DIR=${PROJECT_BINARY_DIR}/../fuzz")
  add_test(NAME fuzz_build COMMAND bash ${PROJECT_SOURCE_DIR}/tests/fuzz/run build)
  set_tests_properties(fuzz_build PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 ENVIRONMENT "${reef_fuzz_env}"
                       PROCESSORS ${reef_fuzz_build_cores} COST 10000)
  # The run builds too (a no-op after fuzz_build), so it also stands alone: ctest -R fuzz_targets.
  add_test(NAME fuzz_targets COMMAND bash ${PROJECT_SOURCE_DIR}/tests/fuzz/run)
  set_tests_properties(fuzz_targets PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 ENVIRONMENT "${reef_fuzz_env}"
                       DEPENDS fuzz_build COST 9000)
endif()
