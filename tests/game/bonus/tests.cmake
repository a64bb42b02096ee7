# The bonus-game tests make sprite frames through the shared headless director, take the score digits
# from the asset pack, and give the engine's sound effects the audio tests' wave-driver set-up.
reef_test_uses_asset_pack(${REEF_TEST_TARGET})
target_sources(${REEF_TEST_TARGET} PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio/AudioTestSupport.cpp)
