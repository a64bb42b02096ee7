# The scroll and list view widget tests draw through the shared headless director and send touches
# the way the widget tests do.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/engine/ui/UiTestSupport.cpp)
