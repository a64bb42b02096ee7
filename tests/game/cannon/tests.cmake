# The bullet, cannon and award-tray tests make textures and sprite frames through the shared
# headless director, and their number files at test time.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/support/PictureFolder.cpp)
