# The asset pack's test: needs the pack built, a headless GL context for textures and the audio
# tests' OpenAL wave-driver set-up.
add_dependencies(${REEF_TEST_TARGET} asset_pack)
target_sources(${REEF_TEST_TARGET} PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio/AudioTestSupport.cpp)
target_compile_definitions(${REEF_TEST_TARGET} PRIVATE REEF_ASSET_PACK_DIR="${REEF_ASSET_PACK_DIR}")
