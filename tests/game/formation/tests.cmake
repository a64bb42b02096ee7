# The formation and group tests make fish through the shared headless director.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp)
