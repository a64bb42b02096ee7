# The screen tests draw through the shared headless director and make their pictures at test time.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp)
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/PictureFolder.cpp)
