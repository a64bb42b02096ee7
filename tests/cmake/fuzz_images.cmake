# A bounded libFuzzer run of the image fuzz target (own clang build); skipped without clang.
add_test(NAME fuzz_images COMMAND bash ${PROJECT_SOURCE_DIR}/tests/fuzz/images/run)
set_tests_properties(fuzz_images PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     ENVIRONMENT "REEF_FUZZ_IMAGES_BUILD_DIR=${PROJECT_BINARY_DIR}/../fuzz-images")
