# The particle display test draws through the headless director of the texture tests.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/textures/TexturesTestSupport.cpp)
