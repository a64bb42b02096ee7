# The hot-update tests talk to the local world's HTTP host (launched as in the network tests), build
# zip packages with minizip and compute MD5 texts with OpenSSL.
pkg_check_modules(REEF_EXTENSION_TEST_DEPS REQUIRED IMPORTED_TARGET minizip)
find_package(OpenSSL REQUIRED)
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/network/WorldHttpHost.cpp)
target_link_libraries(${REEF_TEST_TARGET} PRIVATE PkgConfig::REEF_EXTENSION_TEST_DEPS OpenSSL::Crypto)
