# The login screens draw through the shared headless director with the game's asset pack, and share
# the screen tests' design-size and touch helpers.
reef_test_uses_asset_pack(${REEF_TEST_TARGET})
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/support/PictureFolder.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/game/screens/ScreensTestSupport.cpp)
target_include_directories(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/screens)
# The pay-configuration test starts the world's payment service with a key pair made by OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(${REEF_TEST_TARGET} PRIVATE OpenSSL::Crypto)
