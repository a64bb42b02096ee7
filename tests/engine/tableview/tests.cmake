# The scroll and table view tests run on the headless director of the scene tests.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/scenes/SceneTestSupport.cpp)
