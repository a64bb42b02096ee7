# The settings tests build the panel from the asset pack through the shared headless director, with
# the audio tests' OpenAL wave-driver set-up behind the engine's volumes.
reef_test_uses_asset_pack(${REEF_TEST_TARGET})
target_sources(${REEF_TEST_TARGET} PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio/AudioTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHome.cpp)
