# The window test writes its screenshot as PNG.
pkg_check_modules(REEF_GLUE_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${REEF_TEST_TARGET} PRIVATE PkgConfig::REEF_GLUE_TEST_PNG)
