# Payments: OpenSSL's libcrypto signs the order string (RSA over SHA-1) and encodes base64.
find_package(OpenSSL REQUIRED)
target_link_libraries(fishgame PRIVATE OpenSSL::Crypto)
