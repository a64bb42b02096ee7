# The web-view wrapper's tests load pages from the local world's HTTP host (launched as in the network
# tests) and draw the stand-in's panel through the shared headless director.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/network/WorldHttpHost.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp)
