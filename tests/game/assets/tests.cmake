# The asset pack's test: needs the pack built, a headless GL context for textures and the audio
# tests' OpenAL wave-driver set-up.
reef_test_uses_asset_pack(${REEF_TEST_TARGET})
target_sources(${REEF_TEST_TARGET} PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio/AudioTestSupport.cpp)
