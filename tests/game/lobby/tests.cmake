# The lobby, table chooser and loading screen tests draw through the shared headless director with
# the built asset pack, and take the screen tests' touch and design-size helpers.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/support/PictureFolder.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/game/screens/ScreensTestSupport.cpp)
target_include_directories(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/screens)
reef_test_uses_asset_pack(${REEF_TEST_TARGET})
