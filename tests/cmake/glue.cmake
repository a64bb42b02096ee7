# The glue's window test: the GL view brought up in a real desktop window under a virtual X server when
# xvfb-run is there, on the offscreen surface otherwise. The screenshot lands in the build folder.
find_program(REEF_XVFB_RUN xvfb-run)
set(glue_window_env ${REEF_TEST_ENVIRONMENT} "REEF_GLUE_SCREENSHOT=${CMAKE_BINARY_DIR}/glue_window.png"
                    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/engine/glue/window-leaks.supp")
if(REEF_XVFB_RUN)
  add_test(NAME glue_window
           COMMAND ${REEF_XVFB_RUN} -a -s "-screen 0 1024x768x24"
                   $<TARGET_FILE:test_engine_glue> --gtest_filter=GlueWindow.*)
  list(APPEND glue_window_env "REEF_GLUE_EXPECT_WINDOW=1")
else()
  add_test(NAME glue_window COMMAND $<TARGET_FILE:test_engine_glue> --gtest_filter=GlueWindow.*)
  list(APPEND glue_window_env "SDL_VIDEODRIVER=offscreen")
endif()
set_tests_properties(glue_window PROPERTIES TIMEOUT 120 ENVIRONMENT "${glue_window_env}")
