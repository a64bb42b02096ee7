# The fish game's messages through the client kernel to the real game scene: the game and the
# kernel's conversations (the game library's screens stay out: the scene does not reach them), over
# the engine library of engine_readers.cmake, with the headless surface, pictures and touches the
# scene tests use.
set(tests_root ${REEF_ROOT}/tests)
add_executable(fuzz_game_messages
  GameMessagesFuzz.cpp
  FuzzScratch.cpp
  ${tests_root}/support/HeadlessDirector.cpp
  ${tests_root}/support/PictureFolder.cpp
  ${tests_root}/game/screens/ScreensTestSupport.cpp)
target_include_directories(fuzz_game_messages PRIVATE ${REEF_ROOT}/engine ${REEF_ROOT}/Classes ${tests_root})
target_compile_definitions(fuzz_game_messages PRIVATE REEF_TEST_DATA_DIR="${tests_root}/data")
# The engine headers' warnings under clang are the regular build's business (as for the engine here).
target_compile_options(fuzz_game_messages PRIVATE -Wall -Wextra -Wno-overloaded-virtual ${FUZZ_FLAGS})
target_link_options(fuzz_game_messages PRIVATE ${FUZZ_FLAGS})
target_link_libraries(fuzz_game_messages PRIVATE fuzz_game_scene reef)
