# The start-up tests draw through the shared headless director, talk to the local world's HTTP host
# (launched as in the network tests), reuse the hot-update tests' helpers (minizip, OpenSSL) and keep the
# user defaults they set in a temporary home.
pkg_check_modules(REEF_STARTUP_TEST_DEPS REQUIRED IMPORTED_TARGET minizip)
find_package(OpenSSL REQUIRED)
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/engine/network/WorldHttpHost.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/engine/extension/HotUpdateTestSupport.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/support/TemporaryHome.cpp)
target_link_libraries(${REEF_TEST_TARGET} PRIVATE PkgConfig::REEF_STARTUP_TEST_DEPS OpenSSL::Crypto)
# The client's script player, command line and lockstep link are tested here on their own.
target_sources(${REEF_TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/app/ScriptPlayer.cpp
                                           ${PROJECT_SOURCE_DIR}/app/AppOptions.cpp
                                           ${PROJECT_SOURCE_DIR}/app/Lockstep.cpp)
target_include_directories(${REEF_TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/app)
