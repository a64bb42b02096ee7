# The fish tests make textures and sprite frames: they share the headless director set-up.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp)
