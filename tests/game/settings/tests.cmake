# The settings tests build the panels from the asset pack through the shared headless director, with
# the audio tests' OpenAL wave-driver set-up behind the engine's volumes; the lobby's settings screen
# takes the lobby tests' set-up and the screen tests' touch and design-size helpers.
reef_test_uses_asset_pack(${REEF_TEST_TARGET})
target_sources(${REEF_TEST_TARGET} PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/PictureFolder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/game/screens/ScreensTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio/AudioTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHome.cpp)
target_include_directories(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/screens)
