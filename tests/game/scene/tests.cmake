# The game scene tests draw through the shared headless director and use the screen tests' pictures
# (the message box, the gold digits) and touches, with the settings the scene stores kept in a
# temporary home; the scene's sounds play on the audio tests' wave-driver set-up.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/support/PictureFolder.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/game/screens/ScreensTestSupport.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio/AudioTestSupport.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHome.cpp)
