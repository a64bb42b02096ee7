# The login screens draw through the shared headless director and use the screen tests' pictures.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/game/screens/ScreensTestSupport.cpp)
target_include_directories(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/screens)
