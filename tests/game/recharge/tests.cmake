# The recharge screens draw through the shared headless director with the screen tests' pictures,
# and talk to the world's payment service with a throwaway RSA key pair made by OpenSSL.
target_sources(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/HeadlessDirector.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/support/PictureFolder.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/game/screens/ScreensTestSupport.cpp
                                           ${CMAKE_CURRENT_SOURCE_DIR}/game/pay/PayTestEnvironment.cpp)
target_include_directories(${REEF_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game/screens
                                                       ${CMAKE_CURRENT_SOURCE_DIR}/game/pay)
find_package(OpenSSL REQUIRED)
target_link_libraries(${REEF_TEST_TARGET} PRIVATE OpenSSL::Crypto)
