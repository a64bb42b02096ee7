# The payment tests make throwaway RSA key pairs with OpenSSL at run time.
find_package(OpenSSL REQUIRED)
target_link_libraries(${REEF_TEST_TARGET} PRIVATE OpenSSL::Crypto)
